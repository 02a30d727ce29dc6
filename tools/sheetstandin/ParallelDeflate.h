// A raw deflate stream whose input is compressed in blocks on several threads: each block of
// 512 KB is deflated on its own, primed with the 32 KB before it and ended on a byte boundary
// (a sync flush), so the blocks joined in order are one valid deflate stream. It answers
// zlib's streaming calls with zlib's contract as a zip writer relies on it: deflate takes all
// the input it is given, hands out what is compressed so far (waiting for the next block only
// when the output has room and the stream is being finished), keeps total_in and total_out,
// and gives Z_STREAM_END once the last byte is out. The stand-in's zip goes through it (the
// zlib calls wrapped at its link on Windows).
#pragma once
#include <zlib.h>

namespace qv {

// Starts a parallel stream on strm (raw deflate at level, hash memory memLevel); Z_OK, or
// zlib's error with nothing started. The stream's state is kept apart from zlib's: only the
// three calls here may be used on it.
int ParallelDeflateInit(z_streamp strm, int level, int memLevel);
// Whether strm was started by ParallelDeflateInit and is not yet ended.
bool IsParallelDeflate(z_streamp strm);
// zlib's deflate with flush Z_NO_FLUSH or Z_FINISH: Z_OK, Z_STREAM_END when finished, or
// Z_STREAM_ERROR (another flush, or a block that failed).
int ParallelDeflate(z_streamp strm, int flush);
// Stops the threads and frees the stream's state; Z_OK, or Z_DATA_ERROR when the stream was
// ended before it was finished (as zlib's deflateEnd).
int ParallelDeflateEnd(z_streamp strm);

} // namespace qv
