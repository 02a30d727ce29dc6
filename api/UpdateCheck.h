// The update check decided as values: the period rules, the version file and its signature, the
// versions compared, the release notes' link; and the setup's download into a private folder,
// kept only when its size and SHA-256 are the ones the signed version file names.
//
// The version file is UTF-8 text of lines ending in LF or CR LF:
//   1. the available version: three decimal numbers parted by one character each (anything after
//      the third is ignored);
//   2. the setup's https:// address;
//   3. the setup's size in bytes;
//   4. "sha256 " and the setup's SHA-256 in 64 hex digits;
//   5. "signature " and the 128 hex digits of the Ed25519 signature of every byte before this line.
// Nothing of a file is read before its signature checked out with a trusted key.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct TVersion3 {
    uint32_t major = 0, minor = 0, third = 0;
};

// What stage 0 (the periodic check) does from "updtPeriod", "updtLast" and today (whole days
// since 30 December 1899): Off and NotYet save nothing; FirstRun only records today in
// "updtLast"; Due records today and checks.
enum class TUpdateDue { Off, FirstRun, NotYet, Due };
TUpdateDue PeriodicCheckDue(int32_t period, int32_t last, int32_t today);

using TUpdateKey = std::array<unsigned char, 32>; // an Ed25519 public key
// The key the maker signs its version files with (only its public half is in the product).
const TUpdateKey& ProductUpdateKey();
// The keys the check trusts: the product's key; a test puts a key it made in its place.
std::vector<TUpdateKey>& TrustedUpdateKeys();

struct TUpdateManifest {
    std::wstring version; // the first line as written
    TVersion3 numbers;
    std::wstring url;  // the setup's https:// address
    uint64_t size = 0; // the setup's size in bytes
    std::array<unsigned char, 32> sha256{};
};

// The longest version file taken.
constexpr size_t kMaxVersionFile = 16384;

// Checks the signature line against keys, then reads the lines above it; false with error set
// for a file that is unsigned, signed by another key, changed after signing, or not of the form.
bool ReadUpdateManifest(const std::string& file, const std::vector<TUpdateKey>& keys, TUpdateManifest& out,
                        std::wstring& error);

enum class TUpdateState { Failed, Current, Newer };
// Newer when available is above installed: the major number decides, then the minor, then the
// third; the installed fourth number is never compared.
TUpdateState CompareVersions(const TVersion3& installed, const TVersion3& available);

// Where the check asks and how: the version file's address, "host" or "host:port" of a proxy
// (empty: the system's settings), a PEM file of authorities to trust instead of the platform's.
struct TUpdateSource {
    std::wstring url, proxy, caFile;
};
// "host:port" from the options' "proxySrv" and "proxyPort" (the port only with a server).
std::wstring UpdateProxy(const std::wstring& proxySrv, const std::wstring& proxyPort);

struct TUpdateInfo {
    TUpdateState state = TUpdateState::Failed;
    TUpdateManifest manifest; // read and trusted when state is not Failed
    std::wstring error;       // why the check failed, for the user
    bool unreachable = false; // no answer came from the server (or none that was trusted)
};
// Fetches the version file over HTTPS, checks it with TrustedUpdateKeys() and compares.
TUpdateInfo GetUpdateInfo(const TUpdateSource& source, const TVersion3& installed);

// "Release notes for Quorvane v. 9.2" for "9.2.0".
std::wstring ReleaseNotesCaption(const std::wstring& version);
// The notes of a major version: base + "9.htm" for "9.2.0" (a "/" is put after a base without).
std::wstring ReleaseNotesUrl(const std::wstring& base, const std::wstring& version);
// "Downloading (1.23 MB)..." (mebibytes, two decimals, cut).
std::wstring DownloadStatus(uint64_t size);

struct TSetupDownload {
    bool ok = false;          // file holds the setup the version file names
    bool cancelled = false;   // progress answered false
    bool writeFailed = false; // the file could not be written
    std::wstring file;        // the setup's path (deleted again unless ok)
    std::wstring error;       // what failed, naming the file, for the user
};
// Downloads the setup the manifest names into a new folder of its own under tempRoot, as
// "quorvane_setup_" + timeTag + ".exe". progress gets the bytes written so far and answers false
// to cancel. Unless the bytes are exactly the manifest's size with its SHA-256 the file and its
// folder are deleted; more bytes than announced stop the transfer at once.
TSetupDownload DownloadSetup(const TUpdateManifest& manifest, const TUpdateSource& source, const std::wstring& tempRoot,
                             const std::wstring& timeTag, const std::function<bool(uint64_t written)>& progress);

} // namespace qv
