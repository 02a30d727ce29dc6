// What the ADO.NET manager sends across the add-in interface, the add-in each host gets, the
// warnings, the dialog's provider entries, and the connection-object scan over fixture memory.
#include <gtest/gtest.h>

#include <map>

#include "db/AdoNet.h"

namespace qv {

TEST(AdoNetRules, BindNamesKindsAndProviderParts) {
    EXPECT_EQ(AdoBindName(dbOracle, 1), L":b0");
    EXPECT_EQ(AdoBindName(dbSqlServer, 1), L"@b0");
    EXPECT_EQ(AdoBindName(dbMySql, 12), L"@b11");
    EXPECT_EQ(AdoBindKind(SQL_C_WCHAR_, false), int(rsWCHAR));
    EXPECT_EQ(AdoBindKind(SQL_C_WCHAR_, true), int(rsWCHAR) + 256);
    EXPECT_EQ(AdoBindKind(SQL_C_SLONG_, false), int(rsINT32));

    struct {
        const wchar_t *dll, *assembly, *cls;
    } parts[] = {
        {L"System.Data.SqlClient.SqlClientFactory, System.Data", L"System.Data",
         L"System.Data.SqlClient.SqlClientFactory"},
        {L"Npgsql.NpgsqlFactory", L"", L"Npgsql.NpgsqlFactory"}, // no ", ": the whole text is the class
        {L"A,B", L"", L"A,B"},
        {L"A, B, Version=4.0", L"B, Version=4.0", L"A"}, // split at the first ", " only
        {L"", L"", L""},
    };
    for (const auto& p : parts) {
        std::wstring assembly = L"stale", cls = L"stale";
        AdoProviderParts(p.dll, assembly, cls);
        EXPECT_EQ(assembly, p.assembly) << std::string(p.dll, p.dll + wcslen(p.dll));
        EXPECT_EQ(cls, p.cls);
    }
}

TEST(AdoNetRules, AddinByHost) {
    struct {
        TAdoHost host;
        int aseKind;
        const wchar_t* dll;
        int cls;
    } rows[] = {
        {TAdoHost::Other, 0, L"Quorvane.Dbm.dll", 0},        {TAdoHost::MySqlWorkbench, 4, L"Quorvane.Dbm.dll", 0},
        {TAdoHost::VisualStudio, 0, L"Quorvane.Sms.dll", 1}, {TAdoHost::Actipro, 0, L"Quorvane.Ase.dll", 2},
        {TAdoHost::Actipro, 4, L"Quorvane.Ase.dll", 3},
    };
    for (const auto& r : rows) {
        const TAdoAddin a = AdoAddinFor(r.host, r.aseKind);
        EXPECT_STREQ(a.dll, r.dll);
        EXPECT_EQ(a.clsIndex, r.cls);
    }
    EXPECT_STREQ(AdoAddinFor(TAdoHost::VisualStudio, 0).cls, L"Quorvane.CSqlClient");
}

TEST(AdoNetRules, WarningsAndCaptions) {
    EXPECT_EQ(AdoPrivilegeWarning(L"Ssms.exe"),
              L"Unable to register ADO.NET database manager because of insufficient privileges available to the "
              L"current process.\r\n\r\nTo correct this issue, please modify properties of the shortcut\r\nstarting "
              L"Ssms.exe and tick \"Run as Administrator\" check-box.");
    const std::wstring refused = AdoJoinWarning(L"SSMS 18", 10);
    EXPECT_EQ(refused.rfind(L"Quorvane is unable to join database connection in SSMS 18 because of insufficient "
                            L"privileges or other connection-related errors.\r\n\r\nAs a workaround",
                            0),
              0u);
    EXPECT_NE(refused.find(L"admin permissions and then restart SSMS"), std::wstring::npos);
    EXPECT_EQ(refused.substr(refused.size() - 22), L"\r\n\r\n(Result code = 10)");
    EXPECT_NE(AdoJoinWarning(L"SSMS", 8).find(L" because of insufficient privileges"), std::wstring::npos); // bit 3
    EXPECT_NE(AdoJoinWarning(L"SSMS", 4).find(L". Make sure"), std::wstring::npos); // bits 1 and 3 clear
    EXPECT_EQ(AdoJoinWarning(L"SSMS", 0),
              L"Quorvane is unable to join database connection in SSMS. Make sure the "
              L"connection has been established and working.\r\n\r\n(Result code = 0)");
    EXPECT_TRUE(AdoSsmsQueryCaption(L"SQLQuery1.SQL - srv.master (sa (52))"));
    EXPECT_FALSE(AdoSsmsQueryCaption(L"Object Explorer Details"));
    EXPECT_FALSE(AdoSsmsQueryCaption(L""));
}

TEST(AdoNetRules, ProviderEntries) {
    EXPECT_EQ(AdoProviderEntries(L"System.Data.SqlClient.SqlClientFactory\r\nSystem.Data.OleDb.OleDbFactory\r\n",
                                 L"System.Data"),
              (std::vector<std::wstring>{L"System.Data.SqlClient.SqlClientFactory, System.Data",
                                         L"System.Data.OleDb.OleDbFactory, System.Data"}));
    EXPECT_EQ(AdoProviderEntries(L"Npgsql.NpgsqlFactory\n\n  Other.Factory  ", L""),
              (std::vector<std::wstring>{L"Npgsql.NpgsqlFactory", L"Other.Factory"}));
    EXPECT_TRUE(AdoProviderEntries(L"", L"x").empty());
}

TEST(AdoNetRules, ConnTableScan) {
    // A library high in the address space of this bitness; the entries are pointer-sized.
    const uintptr_t base = sizeof(uintptr_t) == 8 ? uintptr_t(0x7f0000000000ull) : uintptr_t(0x7f000000u);
    constexpr uintptr_t w = sizeof(uintptr_t);
    // Fixture memory: table at 0x1000 with entries 1..5; objects whose first pointer is their type.
    std::map<uintptr_t, uintptr_t> mem = {
        {0x1000 + 1 * w, 0x1234},   // at or below 64 KiB: never read
        {0x1000 + 2 * w, 0x500000}, // an object that cannot be read
        {0x1000 + 3 * w, 0x600000}, // type 16 MiB above the base: not the library's
        {0x1000 + 4 * w, 0x700000}, // the library's object
        {0x1000 + 5 * w, 0x800000}, // a second one: the first wins
        {0x600000, base + 0x1000000}, {0x700000, base + 0xFFFFFF}, {0x800000, base},
    };
    std::vector<uintptr_t> reads;
    auto read = [&](uintptr_t a, uintptr_t& v) {
        reads.push_back(a);
        auto it = mem.find(a);
        if (it == mem.end()) return false;
        v = it->second;
        return true;
    };
    uintptr_t found = 0;
    EXPECT_EQ(AdoScanConnTable(0x1000, found, 1, 5, base, read), 4);
    EXPECT_EQ(found, 0x700000u);
    for (uintptr_t a : reads) EXPECT_NE(a, 0x1234u);

    found = 0;
    EXPECT_EQ(AdoScanConnTable(0x1000, found, 1, 3, base, read), 0); // none among the first three
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(AdoScanConnTable(0x1000, found, 5, 100, base, read), 5);   // unreadable entries past it skipped
    EXPECT_EQ(AdoScanConnTable(0x9000, found = 7, 1, 4, base, read), 0); // a table that cannot be read
    EXPECT_EQ(found, 7u);
    EXPECT_EQ(AdoScanConnTable(0x1000, found, 0, 4, base, read), 0); // first <= 0: the table itself
    EXPECT_EQ(found, 0x1000u);
    EXPECT_EQ(AdoScanConnTable(0x1000, found = 0, 1, 0, base, read), 0);
}

TEST(AdoNetRules, VersionText) {
    EXPECT_EQ(VersionTextToVsn(L"15.2.1"), (15u << 16) + 2u);
    EXPECT_EQ(VersionTextToVsn(L"Oracle 19.3"), (19u << 16) + 3u);
    EXPECT_EQ(VersionTextToVsn(L"none"), 0u);
}

} // namespace qv
