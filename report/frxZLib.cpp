/*
 * Compresses bytes with zlib's deflate and writes them to a target stream; the stream can only be
 * written to, not read. Each Write feeds its bytes to deflate, which fills a 64 KiB output buffer,
 * and FlushBuffer copies a full buffer to the target at the position saved in FStreamPos. Finish
 * ends the deflate stream and writes whatever is left, and the destructor calls it before
 * deflateEnd. Check turns every negative zlib code into an EZCompressionError whose text comes
 * from ZErrorMessage.
 */
#include "frxZLib.h"

#include <zlib.h>

#include <vector>

QZ_CLASS_IMPL(TCustomZStream, TStream)
QZ_CLASS_IMPL(TZCompressionStream, TCustomZStream)

namespace {

constexpr size_t kBufferSize = 65536;

// Levels not listed map to -1, which deflateInit reads as zlib's default compression level.
int LevelOf(TZCompressionLevel level)
{
    switch (level) {
    case zcNone: return 0;
    case zcFastest: return 1;
    case zcMax: return 9;
    default: return -1;
    }
}

}  // namespace

namespace frxZLib {
std::string ZErrorMessage(int code)
{
    switch (code) {
    case Z_NEED_DICT: return "need dictionary";
    case Z_STREAM_END: return "stream end";
    case Z_ERRNO: return "file error";
    case Z_STREAM_ERROR: return "stream error";
    case Z_DATA_ERROR: return "data error";
    case Z_MEM_ERROR: return "insufficient memory";
    case Z_BUF_ERROR: return "buffer error";
    case Z_VERSION_ERROR: return "incompatible version";
    // Codes not listed, Z_OK (0) among them, give the numbered form, for example "zlib error 0".
    default: return "zlib error " + std::to_string(code);
    }
}
}  // namespace frxZLib

struct TCustomZStream::TImpl {
    z_stream Z{};
    std::vector<Bytef> Buffer = std::vector<Bytef>(kBufferSize);
    // Set only after deflateInit succeeds, so deflateEnd is called only on a stream that zlib has
    // set up.
    bool Initialized = false;
};

namespace {
int Check(int code)
{
    // Only negative results are errors, so Z_OK and Z_STREAM_END go back to the caller for it to
    // inspect.
    if (code < 0) throw EZCompressionError(frxZLib::ZErrorMessage(code));
    return code;
}
}  // namespace

// The target's current position is where the compressed output begins.
TCustomZStream::TCustomZStream(TStream* target)
    : FImpl(std::make_unique<TImpl>()), FStream(target), FStreamPos(target->Position())
{
}

TCustomZStream::~TCustomZStream() = default;

void TCustomZStream::Progress()
{
    if (OnProgress) OnProgress(this);
}

TZCompressionStream::TZCompressionStream(TZCompressionLevel level, TStream* target) : TCustomZStream(target)
{
    z_stream& z = FImpl->Z;
    z.next_out = FImpl->Buffer.data();
    z.avail_out = uInt(kBufferSize);
    Check(deflateInit(&z, LevelOf(level)));
    FImpl->Initialized = true;
}

TZCompressionStream::~TZCompressionStream()
{
    try {
        Finish();
    } catch (const std::exception&) {
        // Nothing can be reported from here; Finish shows errors to callers
        // that want them.
    }
    if (FImpl->Initialized) deflateEnd(&FImpl->Z);
}

void TZCompressionStream::FlushBuffer(bool all)
{
    z_stream& z = FImpl->Z;
    const size_t used = kBufferSize - z.avail_out;
    // With all false, only a full buffer (avail_out 0) is written, so output goes to the target in
    // 65536-byte blocks; with all true, any partial tail is written too.
    if (used == 0 || (!all && z.avail_out != 0)) return;
    // Moves the target back to where this stream left it, in case other code changed the target's
    // position between writes.
    if (FStream->Position() != FStreamPos) FStream->SetPosition(FStreamPos);
    FStream->WriteBuffer(FImpl->Buffer.data(), int(used));
    FStreamPos = FStream->Position();
    z.next_out = FImpl->Buffer.data();
    z.avail_out = uInt(kBufferSize);
    Progress();
}

int TZCompressionStream::Write(const void* buffer, int count)
{
    if (count <= 0) return 0;
    // Once Finish has run, the deflate stream is closed and cannot take more input.
    if (FFinished) throw EZCompressionError("无效的压缩流操作");
    z_stream& z = FImpl->Z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    z.avail_in = uInt(count);
    // Each deflate pass can fill the buffer before it has used all the input, so flushing a full
    // buffer gives the next pass room to continue.
    while (z.avail_in > 0) {
        Check(deflate(&z, Z_NO_FLUSH));
        FlushBuffer(false);
    }
    // Clears zlib's pointer to the caller's buffer, which is not kept after this call returns.
    z.next_in = nullptr;
    return count;
}

void TZCompressionStream::Finish()
{
    if (FFinished) return;
    // Set before any work, so a Finish that throws is not tried again by the destructor.
    FFinished = true;
    z_stream& z = FImpl->Z;
    z.next_in = nullptr;
    z.avail_in = 0;
    for (;;) {
        const int rc = Check(deflate(&z, Z_FINISH));
        // Z_FINISH returns Z_OK while output is still waiting for room; the loop flushes full
        // buffers until deflate reports the end.
        if (rc == Z_STREAM_END) break;
        FlushBuffer(false);
    }
    FlushBuffer(true);
}

int TZCompressionStream::Read(void*, int) { throw EZCompressionError("无效的压缩流操作"); }

int64_t TZCompressionStream::Seek(int64_t offset, TSeekOrigin origin)
{
    // Only the position query Seek(0, soCurrent) is answered, and it gives the number of
    // uncompressed bytes taken in so far, not the number written to the target.
    if (offset == 0 && origin == soCurrent) return int64_t(FImpl->Z.total_in);
    throw EZCompressionError("无效的压缩流操作");
}
