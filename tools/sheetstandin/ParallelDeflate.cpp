#include "tools/sheetstandin/ParallelDeflate.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#ifdef QV_ZLIB_WRAPPED
// zlib's own calls: this file's references to them are wrapped at the link like the zip's.
extern "C" int __real_deflateInit2_(z_streamp, int, int, int, int, int, const char*, int);
extern "C" int __real_deflate(z_streamp, int);
extern "C" int __real_deflateEnd(z_streamp);
#define QV_ZDEFLATE_INIT2 __real_deflateInit2_
#define QV_ZDEFLATE __real_deflate
#define QV_ZDEFLATE_END __real_deflateEnd
#else
#define QV_ZDEFLATE_INIT2 deflateInit2_
#define QV_ZDEFLATE deflate
#define QV_ZDEFLATE_END deflateEnd
#endif

namespace qv {

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 19, kWindow = 32768;

// A block's input and output; blocks are used again, so their memory is touched once.
struct TBlock {
    std::string in, dict;
    std::unique_ptr<char[]> out;
    std::size_t outCap = 0, outLen = 0;
    bool last = false, done = false, failed = false;
};

// A compressor of raw deflate, started once and reset for each block.
class TCompressor {
public:
    TCompressor(int level, int memLevel) {
        std::memset(&s_, 0, sizeof s_);
        ok_ = QV_ZDEFLATE_INIT2(&s_, level, Z_DEFLATED, -MAX_WBITS, memLevel, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                                int(sizeof(z_stream))) == Z_OK;
    }
    ~TCompressor() {
        if (ok_) QV_ZDEFLATE_END(&s_);
    }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;
    // The stream, reset; null when zlib could not start it.
    z_stream* Fresh() { return ok_ && deflateReset(&s_) == Z_OK ? &s_ : nullptr; }

private:
    z_stream s_;
    bool ok_ = false;
};

// One block deflated on its own: primed with the window before it and ended by a sync flush
// (the last one by the stream's end).
void Compress(TBlock& b, TCompressor& z) {
    z_stream* ps = z.Fresh();
    if (!ps) {
        b.failed = true;
        return;
    }
    z_stream& s = *ps;
    if (!b.dict.empty() &&
        deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(b.dict.data()), uInt(b.dict.size())) != Z_OK)
        b.failed = true;
    auto grow = [&](std::size_t cap, std::size_t keep) {
        if (cap <= b.outCap) return;
        std::unique_ptr<char[]> bigger(new char[cap]);
        if (keep) std::memcpy(bigger.get(), b.out.get(), keep);
        b.out = std::move(bigger);
        b.outCap = cap;
    };
    // Room for a quarter of the input first (a sheet's text shrinks to a sixth); more if needed.
    grow(b.in.size() / 4 + 1024, 0);
    s.next_in = reinterpret_cast<Bytef*>(b.in.data());
    s.avail_in = uInt(b.in.size());
    std::size_t used = 0;
    const int flush = b.last ? Z_FINISH : Z_SYNC_FLUSH;
    while (!b.failed) {
        s.next_out = reinterpret_cast<Bytef*>(b.out.get() + used);
        s.avail_out = uInt(b.outCap - used);
        const int r = QV_ZDEFLATE(&s, flush);
        used = b.outCap - s.avail_out;
        if (r == Z_STREAM_END) break;
        if (r != Z_OK && r != Z_BUF_ERROR) {
            b.failed = true;
        } else if (s.avail_out == 0) {
            grow(b.outCap * 2, used);
        } else if (!b.last && s.avail_in == 0) {
            break; // flushed whole: deflate leaves room only then
        } else if (r == Z_BUF_ERROR) {
            b.failed = true; // no progress with room to spare
        }
    }
    b.outLen = used;
}

class TStream {
public:
    TStream(int level, int memLevel) : level_(level), memLevel_(memLevel) {}
    ~TStream() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    int Deflate(z_streamp strm, int flush) {
        if (flush != Z_NO_FLUSH && flush != Z_FINISH) return Z_STREAM_ERROR;
        if (finishing_ && strm->avail_in > 0) return Z_STREAM_ERROR;
        if (strm->avail_in > 0 && pending_.capacity() < kBlock) pending_.reserve(kBlock);
        while (strm->avail_in > 0) {
            const std::size_t take = std::min<std::size_t>(strm->avail_in, kBlock - pending_.size());
            pending_.append(reinterpret_cast<const char*>(strm->next_in), take);
            strm->next_in += take;
            strm->avail_in -= uInt(take);
            strm->total_in += uLong(take);
            if (pending_.size() == kBlock && !Dispatch(false)) return Z_STREAM_ERROR;
        }
        if (!Drain(strm, false)) return Z_STREAM_ERROR;
        if (flush == Z_NO_FLUSH) return Z_OK;
        if (!finishing_) {
            finishing_ = true;
            if (!Dispatch(true)) return Z_STREAM_ERROR;
        }
        if (!Drain(strm, true)) return Z_STREAM_ERROR;
        return queue_.empty() ? Z_STREAM_END : Z_OK;
    }
    bool Finished() const { return finishing_ && queue_.empty(); }

private:
    // Hands the pending input on as the next block: to the workers, or (a stream of one block)
    // compressed here. Waits while too many blocks are still being compressed.
    bool Dispatch(bool last) {
        std::shared_ptr<TBlock> b;
        if (spare_.empty()) {
            b = std::make_shared<TBlock>();
        } else {
            b = std::move(spare_.back());
            spare_.pop_back();
        }
        b->in.swap(pending_);
        pending_.clear();
        b->dict = window_;
        b->last = last;
        b->done = b->failed = false;
        b->outLen = 0;
        if (!last) window_.assign(b->in, b->in.size() - std::min(kWindow, b->in.size()), std::string::npos);
        if (last && queue_.empty() && workers_.empty()) {
            TCompressor z(level_, memLevel_);
            Compress(*b, z);
            b->done = true;
            queue_.push_back(b);
            return !b->failed;
        }
        const std::size_t threads =
            std::clamp<std::size_t>(std::thread::hardware_concurrency(), std::size_t(1), std::size_t(4));
        std::unique_lock<std::mutex> lock(mu_);
        while (workers_.size() < threads) workers_.emplace_back([this] { Work(); });
        queue_.push_back(b);
        todo_.push_back(b);
        work_.notify_one();
        // Input waiting to be compressed stays within two blocks a thread.
        const std::size_t most = 2 * threads;
        while (!failed_) {
            std::size_t undone = 0;
            for (const auto& q : queue_) undone += q->done ? 0 : 1;
            if (undone <= most) break;
            done_.wait(lock);
        }
        return !failed_;
    }

    // Copies compressed output into strm, block by block in order; with wait, waits for
    // blocks still being compressed while strm has room.
    bool Drain(z_streamp strm, bool wait) {
        while (!queue_.empty() && strm->avail_out > 0) {
            TBlock& front = *queue_.front();
            {
                std::unique_lock<std::mutex> lock(mu_);
                if (!front.done && !wait) return !failed_;
                done_.wait(lock, [&] { return front.done; });
            }
            if (front.failed) return false;
            const std::size_t n = std::min<std::size_t>(strm->avail_out, front.outLen - outPos_);
            std::memcpy(strm->next_out, front.out.get() + outPos_, n);
            strm->next_out += n;
            strm->avail_out -= uInt(n);
            strm->total_out += uLong(n);
            outPos_ += n;
            if (outPos_ == front.outLen) {
                std::lock_guard<std::mutex> lock(mu_);
                spare_.push_back(std::move(queue_.front()));
                queue_.pop_front();
                outPos_ = 0;
            }
        }
        return true;
    }

    void Work() {
        TCompressor z(level_, memLevel_);
        for (;;) {
            std::shared_ptr<TBlock> b;
            {
                std::unique_lock<std::mutex> lock(mu_);
                work_.wait(lock, [&] { return stop_ || !todo_.empty(); });
                if (stop_) return;
                b = todo_.front();
                todo_.pop_front();
            }
            Compress(*b, z);
            {
                std::lock_guard<std::mutex> lock(mu_);
                b->done = true;
                if (b->failed) failed_ = true;
            }
            done_.notify_all();
        }
    }

    const int level_, memLevel_;
    std::string pending_, window_;
    std::deque<std::shared_ptr<TBlock>> queue_;  // handed on and not yet all given out, in order
    std::size_t outPos_ = 0;                     // of queue_.front()'s output given out
    std::vector<std::shared_ptr<TBlock>> spare_; // given out whole, to be used again
    bool finishing_ = false;
    std::mutex mu_; // guards todo_, stop_, failed_, every block's done and failed, and queue_'s pops
    std::condition_variable work_, done_;
    std::deque<std::shared_ptr<TBlock>> todo_;
    std::vector<std::thread> workers_;
    bool stop_ = false, failed_ = false;
};

std::mutex& StreamsMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<z_streamp, std::unique_ptr<TStream>>& Streams() {
    static std::unordered_map<z_streamp, std::unique_ptr<TStream>> s;
    return s;
}

TStream* Find(z_streamp strm) {
    std::lock_guard<std::mutex> lock(StreamsMutex());
    auto it = Streams().find(strm);
    return it == Streams().end() ? nullptr : it->second.get();
}

} // namespace

int ParallelDeflateInit(z_streamp strm, int level, int memLevel) {
    if (!strm || level < 0 || level > 9 || memLevel < 1 || memLevel > 9) return Z_STREAM_ERROR;
    // Checks the parameters as zlib would, on a stream of its own.
    z_stream probe;
    std::memset(&probe, 0, sizeof probe);
    const int r = QV_ZDEFLATE_INIT2(&probe, level, Z_DEFLATED, -MAX_WBITS, memLevel, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                                    int(sizeof(z_stream)));
    if (r != Z_OK) return r;
    QV_ZDEFLATE_END(&probe);
    strm->total_in = strm->total_out = 0;
    strm->msg = nullptr;
    strm->adler = 0;
    strm->data_type = Z_UNKNOWN;
    std::lock_guard<std::mutex> lock(StreamsMutex());
    Streams()[strm] = std::make_unique<TStream>(level, memLevel);
    return Z_OK;
}

bool IsParallelDeflate(z_streamp strm) { return Find(strm) != nullptr; }

int ParallelDeflate(z_streamp strm, int flush) {
    TStream* s = Find(strm);
    return s ? s->Deflate(strm, flush) : Z_STREAM_ERROR;
}

int ParallelDeflateEnd(z_streamp strm) {
    std::unique_ptr<TStream> s;
    {
        std::lock_guard<std::mutex> lock(StreamsMutex());
        auto it = Streams().find(strm);
        if (it == Streams().end()) return Z_STREAM_ERROR;
        s = std::move(it->second);
        Streams().erase(it);
    }
    return s->Finished() ? Z_OK : Z_DATA_ERROR;
}

} // namespace qv
