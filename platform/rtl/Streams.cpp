/*
 * Builds buffered, typed and copying operations in TStream on each subclass's Read, Write and
 * Seek, and stores numbers little-endian. THandleStream drives a POSIX descriptor directly.
 * TFileStream opens a descriptor by name and maps share modes onto whole-file flock locks.
 * SaveFileWhole writes through a scratch file that is then renamed over the target. The memory
 * streams move bytes within a malloc'd block, which TMemoryStream grows in 8 KB steps, and
 * TStringStream works within a std::string whose position is kept inside the data.
 */
#include "Streams.h"
#include "Exceptions.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <bit>
#include <cstdlib>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QZ_CLASS_IMPL(TStream, TObject)
QZ_CLASS_IMPL(THandleStream, TStream)
QZ_CLASS_IMPL(TFileStream, THandleStream)
QZ_CLASS_IMPL(TCustomMemoryStream, TStream)
QZ_CLASS_IMPL(TMemoryStream, TCustomMemoryStream)
QZ_CLASS_IMPL(TStringStream, TStream)

namespace {

const char* const SReadError = "读流时出错";
const char* const SWriteError = "写流时出错";

// Byte order of the stored form is little-endian whatever the host's.
template <class T> T LoadLE(const unsigned char* p)
{
    T v{};
    // Copying byte by byte into a local array and then memcpy into v reads p at any alignment; on
    // a big-endian host the bytes are reversed first, so bytes 34 12 give the uint16_t 0x1234 on
    // either host.
    unsigned char b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = p[i];
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
    std::memcpy(&v, b, sizeof(T));
    return v;
}

template <class T> void StoreLE(T v, unsigned char* p)
{
    // Lays v out in host order, then reverses it on big-endian hosts, so p always receives the
    // least significant byte first.
    std::memcpy(p, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(p, p + sizeof(T));
}

std::string OsErrorText(int err)
{
    return SysErrorMessage(err);
}

// Paths written by the application may use the other platform's separator.
std::string NativePath(const std::string& name)
{
    // Only backslashes change; the rest of the name, including repeated slashes, passes through as
    // given.
    std::string p = name;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

}  // namespace

// ---- TStream -----------------------------------------------------------------

int64_t TStream::Seek(int64_t offset, int origin)
{
    // Maps the word-valued origins 0, 1 and 2 onto TSeekOrigin and calls the subclass's override;
    // any other value raises EStreamError before the stream moves.
    switch (origin) {
    case soFromBeginning: return Seek(offset, soBeginning);
    case soFromCurrent: return Seek(offset, soCurrent);
    case soFromEnd: return Seek(offset, soEnd);
    default: throw EStreamError("无效的流操作");
    }
}

void TStream::ReadBuffer(void* buffer, int count)
{
    // A zero count succeeds without calling Read; a negative count, or a Read returning fewer
    // bytes than asked (end of data or an error), raises.
    if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    // Same rule as ReadBuffer, so a full disk, or a fixed memory block that cannot take all count
    // bytes, raises EWriteError.
    if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError(SWriteError);
}

int64_t TStream::Size()
{
    // Measures by seeking to the end and back, so any stream with a working Seek has a size; the
    // position is restored to where it was.
    int64_t pos = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// The base stream has no size to change; streams that can resize override this, and the others
// ignore the call.
void TStream::SetSize(int64_t) {}

int64_t TStream::CopyFrom(TStream* source, int64_t count)
{
    if (!source) throw EStreamError("无效的流操作");
    // A count of 0 rewinds source and takes its whole size; any other count copies from source's
    // current position.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    // An empty source or a negative count copies nothing and returns 0.
    if (count <= 0) return 0;
    const int64_t result = count;
    // The buffer holds at most 0xF000 (61440) bytes, less when less is to be copied, so 100000
    // bytes move as 61440 and then 38560; a short read or write raises mid-copy and leaves the
    // bytes already written in place.
    std::vector<char> buf(size_t(std::min<int64_t>(count, 0xF000)));
    while (count > 0) {
        int n = int(std::min<int64_t>(count, int64_t(buf.size())));
        source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return result;
}

// Each use defines one fixed-width Read/Write pair that goes through ReadBuffer/WriteBuffer, so a
// stream too short raises EReadError; WriteWord(0x1234) writes the bytes 34 12.
#define QZ_TYPED_IO(Name, T)                                     \
    T TStream::Read##Name()                                      \
    {                                                            \
        unsigned char b[sizeof(T)];                              \
        ReadBuffer(b, sizeof(T));                                \
        return LoadLE<T>(b);                                     \
    }                                                            \
    void TStream::Write##Name(T v)                               \
    {                                                            \
        unsigned char b[sizeof(T)];                              \
        StoreLE<T>(v, b);                                        \
        WriteBuffer(b, sizeof(T));                               \
    }

QZ_TYPED_IO(Byte, uint8_t)
QZ_TYPED_IO(ShortInt, int8_t)
QZ_TYPED_IO(Word, uint16_t)
QZ_TYPED_IO(SmallInt, int16_t)
QZ_TYPED_IO(Int32, int32_t)
QZ_TYPED_IO(Cardinal, uint32_t)
QZ_TYPED_IO(Int64, int64_t)
QZ_TYPED_IO(Single, float)
QZ_TYPED_IO(Double, double)
#undef QZ_TYPED_IO

// The 10-byte extended form: 64-bit mantissa with an explicit integer bit,
// 15-bit exponent biased by 16383, sign bit on top.
double TStream::ReadExtended()
{
    unsigned char b[10];
    ReadBuffer(b, 10);
    // Bytes 0 to 7 hold the mantissa; bytes 8 and 9 hold the sign and the exponent.
    uint64_t mant = LoadLE<uint64_t>(b);
    uint16_t se = LoadLE<uint16_t>(b + 8);
    bool neg = se & 0x8000;
    int exp = se & 0x7FFF;
    double v;
    // Exponent 0x7FFF with only the integer bit set (mant << 1 is 0) is infinity, and any other
    // mantissa there is a NaN. Other values are mant times 2^(exp-16383-63), the 63 because the
    // integer bit sits at bit 63, so 1.0 is stored as mant 2^63 with exp 16383. ldexp turns values
    // beyond the double range into infinity or 0.
    if (exp == 0 && mant == 0)
        v = 0.0;
    else if (exp == 0x7FFF)
        v = (mant << 1) == 0 ? std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::quiet_NaN();
    else
        v = std::ldexp(double(mant), exp - 16383 - 63);
    return neg ? -v : v;
}

void TStream::WriteExtended(double v)
{
    uint64_t bits;
    // Splits the double's bits into the sign, the 11-bit exponent and the 52-bit fraction.
    std::memcpy(&bits, &v, 8);
    bool neg = bits >> 63;
    int exp = int((bits >> 52) & 0x7FF);
    uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    uint64_t mant = 0;
    int extExp = 0;
    // Infinity and NaN keep their fraction under the explicit integer bit, so ReadExtended can
    // tell them apart again.
    if (exp == 0x7FF) {
        extExp = 0x7FFF;
        mant = (uint64_t(1) << 63) | (frac << 11);
    } else if (exp == 0 && frac == 0) {
        extExp = 0;
        mant = 0;
    } else if (exp == 0) {
        // Subnormal double: normalise, the extended range holds it.
        int e = -1022;
        // Shifts the leading 1 up to bit 52 and lowers the exponent once per step; the smallest
        // subnormal (frac 1) takes 52 shifts to e = -1074, and the shift by 11 then moves that bit
        // to bit 63.
        while (!(frac & (uint64_t(1) << 52))) {
            frac <<= 1;
            --e;
        }
        extExp = e + 16383;
        mant = frac << 11;
    } else {
        // Rebiases the exponent from 1023 to 16383 and puts the 52-bit fraction under the explicit
        // bit 63, so 1.0 (exp 1023, frac 0) becomes exp 16383 with mant 2^63.
        extExp = exp - 1023 + 16383;
        mant = (uint64_t(1) << 63) | (frac << 11);
    }
    unsigned char b[10];
    StoreLE<uint64_t>(mant, b);
    // The sign goes into the top bit of the exponent word.
    StoreLE<uint16_t>(uint16_t(extExp | (neg ? 0x8000 : 0)), b + 8);
    WriteBuffer(b, 10);
}

std::string TStream::ReadString(int count)
{
    // Grow with the data actually read, so that a damaged length field
    // cannot ask for gigabytes before the read fails.
    std::string s;
    // Reads in 64 KB pieces. A count of 0 or less returns an empty string, and a stream too short
    // raises EReadError from ReadBuffer, dropping what was read so far.
    while (count > 0) {
        size_t at = s.size();
        int n = std::min(count, 0x10000);
        s.resize(at + size_t(n));
        ReadBuffer(s.data() + at, n);
        count -= n;
    }
    return s;
}

void TStream::WriteString(const std::string& s)
{
    // WriteBuffer takes an int count, so a string longer than INT_MAX bytes raises EWriteError
    // instead of being cut.
    if (s.size() > size_t(std::numeric_limits<int>::max())) throw EWriteError(SWriteError);
    WriteBuffer(s.data(), int(s.size()));
}

// ---- THandleStream ---------------------------------------------------------------

int THandleStream::Read(void* buffer, int count)
{
    if (count <= 0) return 0;
    char* p = static_cast<char*>(buffer);
    int done = 0;
    while (done < count) {
        // read may return fewer bytes than asked, so the loop goes on. An interrupted call is
        // retried, while end of file or an error stops the loop and returns what was read, which
        // ReadBuffer then turns into EReadError.
        ssize_t n = ::read(FHandle, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += int(n);
    }
    return done;
}

int THandleStream::Write(const void* buffer, int count)
{
    if (count <= 0) return 0;
    const char* p = static_cast<const char*>(buffer);
    int done = 0;
    while (done < count) {
        // Same loop as Read: a partial write continues, EINTR retries, and a write of 0 bytes or
        // an error returns the short count.
        ssize_t n = ::write(FHandle, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += int(n);
    }
    return done;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin)
{
    // Maps TSeekOrigin onto lseek's whence; the result is the absolute offset from the start of
    // the file.
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(FHandle, off_t(offset), whence);
    return int64_t(r);   // -1 on failure, as the descriptor reports
}

void THandleStream::SetSize(int64_t newSize)
{
    // A negative size raises EOSError as well. ftruncate both shortens and extends, and a position
    // left past the new end is pulled back to it.
    if (newSize < 0 || ::ftruncate(FHandle, off_t(newSize)) != 0)
        throw EOSError("系统错误。代码: " + std::to_string(errno) + "。\r\n" + OsErrorText(errno));
    if (Position() > newSize) SetPosition(newSize);
}

// ---- TFileStream -------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, uint16_t mode)
    : TFileStream(fileName, mode, 0666)
{
}

TFileStream::TFileStream(const std::string& fileName, uint16_t mode, uint32_t rights)
    : THandleStream(-1), FFileName(fileName)
{
    const std::string path = NativePath(fileName);
    // Any mode whose high byte is 0xFF creates: fmCreate (0xFFFF) itself, or 0xFF00 | share, such
    // as 0xFF20 for a create that denies writers.
    const bool create = (mode & 0xFF00) == 0xFF00;
    // 0xFFFF carries no share mode; the newer form 0xFF00 | share does.
    const uint16_t share = mode == fmCreate ? fmShareCompat : uint16_t(mode & 0xF0);
    const uint16_t access = create ? fmOpenReadWrite : uint16_t(mode & 0x03);

    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    int flags = O_CLOEXEC;
    if (create)
        flags |= O_RDWR | O_CREAT;   // truncated only once the locks allow it
    else if (access == fmOpenWrite)
        flags |= O_WRONLY;
    else if (access == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;

    // fail raises the create or the open error according to mode, with the system's text for err;
    // it never returns.
    auto fail = [&](int err) {
        if (create)
            throw EFCreateError("无法创建文件 \"" + fileName + "\"。" + OsErrorText(err));
        throw EFOpenError("无法打开文件 \"" + fileName + "\"。" + OsErrorText(err));
    };

    int fd = ::open(path.c_str(), flags, mode_t(rights));
    if (fd < 0) fail(errno);
    struct stat st;
    // Opening a folder read-only can succeed, so a directory is refused here with EISDIR after its
    // descriptor is closed.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail(EISDIR);
    }

    // Share modes over whole-file advisory locks. Streams that deny others
    // hold a lock: exclusive for fmShareExclusive and fmShareDenyRead, shared
    // for fmShareDenyWrite. Every opener first checks the locks it must
    // respect: a writer fails on any lock, a reader on an exclusive one.
    const bool writer = create || access != fmOpenRead;
    // The probe takes the lock the opener must not run into: exclusive for writers, so any lock
    // another stream holds refuses them, and shared for readers, so only an exclusive lock does.
    const int probe = writer ? LOCK_EX : LOCK_SH;
    int hold = LOCK_UN;
    if (share == fmShareExclusive || share == fmShareDenyRead)
        hold = LOCK_EX;
    else if (share == fmShareDenyWrite)
        hold = LOCK_SH;
    auto busy = [&]() {
        ::close(fd);
        const std::string why = "另一个程序正在使用此文件,进程无法访问。";
        if (create) throw EFCreateError("无法创建文件 \"" + fileName + "\"。" + why);
        throw EFOpenError("无法打开文件 \"" + fileName + "\"。" + why);
    };
    if (::flock(fd, probe | LOCK_NB) != 0) busy();
    // flock on the same descriptor then converts the probe into the lock kept for the stream's
    // life, or releases it when hold is LOCK_UN. A reader with fmShareExclusive, for example,
    // probes shared and then needs exclusive, which fails while any other stream holds a lock.
    if (hold != probe && ::flock(fd, hold | LOCK_NB) != 0) busy();

    if (create && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        fail(err);
    }
    // The handle is stored only after every check has passed; a throw before this never runs the
    // destructor, so each failure path closes fd itself.
    FHandle = fd;
}

TFileStream::~TFileStream()
{
    // Unlike THandleStream, the file stream owns its descriptor and closes it.
    if (FHandle >= 0) ::close(FHandle);
}

// ---- whole-file saves ----------------------------------------------------------------

void SaveFileWhole(const std::string& fileName, const std::function<void(TStream*)>& write)
{
    const std::string path = NativePath(fileName);
    auto fail = [&](const std::string& why) {
        throw EFCreateError("无法创建文件 \"" + fileName + "\"。" + why);
    };
    // An empty name fails with the system's text for ENOENT before the disk is touched.
    if (path.empty()) fail(OsErrorText(ENOENT));
    // A file another stream keeps writers out of stays as it is, as when it
    // is opened for writing.
    struct stat st;
    // The stat result serves the directory check and, later, the copying of the permission bits.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) fail(OsErrorText(EISDIR));
    if (exists) {
        // A target that cannot be opened for reading skips this check. An exclusive non-blocking
        // probe fails while another stream holds any lock, including a fmShareDenyWrite reader,
        // and closing the descriptor drops the probe at once.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            if (busy) fail("另一个程序正在使用此文件,进程无法访问。");
        }
    }
    // The scratch file lies beside the target, so the rename stays on one
    // file system and replaces the target in one step.
    static std::atomic<unsigned> serial{0};
    std::string tmp;
    int fd = -1;
    // Names take the form path.~<pid>-<serial>. O_EXCL refuses a name that exists, which moves on
    // to the next serial, up to 100 times; any other open error fails at once. The atomic serial
    // keeps threads of one process apart.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tmp = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) fail(OsErrorText(errno));
    }
    if (fd < 0) fail(OsErrorText(EEXIST));
    // The rename puts the scratch file itself in place, so a replaced file's permission bits
    // (07777) are copied onto it first.
    if (exists) ::fchmod(fd, st.st_mode & 07777);
    try {
        {
            // The stream does not own fd, so leaving this scope closes nothing and the descriptor
            // stays open for fsync.
            THandleStream out(fd);
            write(&out);
        }
        // Flushes the data to disk before the rename makes it the target; EINVAL, which files that
        // cannot be synced report, is accepted.
        if (::fsync(fd) != 0 && errno != EINVAL) fail(OsErrorText(errno));
        int closed = ::close(fd);
        // fd is cleared before close's result is checked, so the handler below does not close it a
        // second time.
        fd = -1;
        if (closed != 0) fail(OsErrorText(errno));
        if (::rename(tmp.c_str(), path.c_str()) != 0) fail(OsErrorText(errno));
    } catch (...) {
        // Every failure in the block, including those raised by fail, closes the descriptor if it
        // is still open, removes the scratch file and raises again, so the target stays as it was.
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
}

void SaveFileWhole(const std::string& fileName, std::string_view bytes)
{
    SaveFileWhole(fileName, [&](TStream* s) {
        for (size_t off = 0; off < bytes.size();) {
            // WriteBuffer takes int counts, so the bytes go in pieces of at most 2^30; an empty
            // view writes nothing and still replaces the target with an empty file.
            int n = int(std::min<size_t>(bytes.size() - off, size_t(1) << 30));
            s->WriteBuffer(bytes.data() + off, n);
            off += size_t(n);
        }
    });
}

// ---- TCustomMemoryStream -----------------------------------------------------------

void TCustomMemoryStream::SetPointer(void* ptr, int64_t size)
{
    // Takes ptr and size without copying or freeing the old block; the position is left as it was.
    FMemory = static_cast<char*>(ptr);
    FSize = size;
}

int TCustomMemoryStream::Read(void* buffer, int count)
{
    // Nothing moves from a negative position or one at or past the end; otherwise only the bytes
    // up to FSize move, so with size 10 and position 7 a read of 5 returns 3.
    if (count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
    int n = int(std::min<int64_t>(count, FSize - FPosition));
    std::memcpy(buffer, FMemory + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int TCustomMemoryStream::Write(const void* buffer, int count)
{
    // Writes never grow the block: bytes beyond FSize are dropped, so WriteBuffer raises when the
    // block is too small.
    if (count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
    int n = int(std::min<int64_t>(count, FSize - FPosition));
    std::memcpy(FMemory + FPosition, buffer, size_t(n));
    FPosition += n;
    return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    // Positions past the end are allowed (a write there extends the stream);
    // sums beyond 64 bits stop at the largest position instead of wrapping.
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    int64_t pos;
    // With base FSize 10, an offset of INT64_MAX overflows and the position becomes INT64_MAX; a
    // negative result is stored too, and Read and Write then move nothing.
    if (__builtin_add_overflow(base, offset, &pos))
        pos = offset > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    FPosition = pos;
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* stream)
{
    int64_t left = FSize;
    const char* p = FMemory;
    // Pieces of 2^30 bytes fit WriteBuffer's int count; the position is neither read nor changed,
    // so the whole block is always saved.
    while (left > 0) {
        int n = int(std::min<int64_t>(left, 1 << 30));
        stream->WriteBuffer(p, n);
        p += n;
        left -= n;
    }
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName)
{
    // Goes through SaveFileWhole, so a failed save keeps the old file.
    SaveFileWhole(fileName, [&](TStream* s) { SaveToStream(s); });
}

// ---- TMemoryStream -------------------------------------------------------------------

TMemoryStream::~TMemoryStream()
{
    // The block belongs to this stream; free does nothing on a null block.
    std::free(FMemory);
}

void TMemoryStream::Clear()
{
    // FSize is zeroed first because SetCapacity never goes below FSize, and this order lets the
    // block be freed.
    FSize = 0;
    FPosition = 0;
    SetCapacity(0);
}

void TMemoryStream::SetCapacity(int64_t newCapacity)
{
    // The capacity never drops below the data held. realloc keeps the bytes, and when it fails the
    // old block and capacity stay while EOutOfMemory is raised.
    if (newCapacity < FSize) newCapacity = FSize;
    if (newCapacity == FCapacity) return;
    if (newCapacity == 0) {
        std::free(FMemory);
        FMemory = nullptr;
    } else {
        void* p = std::realloc(FMemory, size_t(newCapacity));
        if (!p) throw EOutOfMemory("内存不足");
        FMemory = static_cast<char*>(p);
    }
    FCapacity = newCapacity;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize < 0) throw EStreamError("无效的流操作");
    if (newSize > FCapacity) {
        // Grow in 8 KB steps so that a stream written piece by piece does
        // not reallocate on every write.
        const int64_t delta = 0x2000;
        // This check keeps the rounding sum from overflowing. Rounding goes up to a multiple of
        // 0x2000, so a size of 10000 reserves 16384.
        if (newSize > std::numeric_limits<int64_t>::max() - delta) throw EOutOfMemory("内存不足");
        SetCapacity((newSize + delta - 1) & ~(delta - 1));
    }
    // New bytes between the old and the new size are zeroed, so a gap left by seeking past the end
    // reads back as zeros.
    if (newSize > FSize) std::memset(FMemory + FSize, 0, size_t(newSize - FSize));
    FSize = newSize;
    if (FPosition > newSize) FPosition = newSize;
}

int TMemoryStream::Write(const void* buffer, int count)
{
    // A negative position writes nothing; a position past FSize is allowed.
    if (count <= 0 || FPosition < 0) return 0;
    // A position so far out that the end passes 64 bits cannot be written.
    if (FPosition > std::numeric_limits<int64_t>::max() - count) throw EOutOfMemory("内存不足");
    int64_t end = FPosition + count;
    // SetSize zero-fills up to end, so writing 3 bytes at position 10 of a 4-byte stream leaves
    // bytes 4 to 9 zero and gives size 13; the position is saved around the call and restored.
    if (end > FSize) {
        int64_t pos = FPosition;
        SetSize(end);
        FPosition = pos;
    }
    std::memcpy(FMemory + FPosition, buffer, size_t(count));
    FPosition = end;
    return count;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    // The source is read whole from its start, whatever its position was.
    stream->SetPosition(0);
    int64_t count = stream->Size();
    // Read into a fresh block so that a failing source leaves us unchanged.
    TMemoryStream tmp;
    // The scratch stream reserves the full size at once, rounded up to 8 KB; a negative size
    // raises EStreamError here before anything changes.
    tmp.SetSize(count);
    char* p = tmp.FMemory;
    int64_t left = count;
    while (left > 0) {
        int n = int(std::min<int64_t>(left, 1 << 30));
        stream->ReadBuffer(p, n);
        p += n;
        left -= n;
    }
    // Swapping hands the loaded block to this stream and the old one to tmp, whose destructor
    // frees it.
    std::swap(FMemory, tmp.FMemory);
    std::swap(FSize, tmp.FSize);
    std::swap(FCapacity, tmp.FCapacity);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    // Reading with fmShareDenyWrite keeps writers out while the file loads and still lets other
    // readers in.
    TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&fs);
}

// ---- TStringStream -----------------------------------------------------------------------

int TStringStream::Read(void* buffer, int count)
{
    // Seek keeps the position within 0 to size, so only the end needs checking here.
    if (count <= 0 || FPosition >= int64_t(FData.size())) return 0;
    int n = int(std::min<int64_t>(count, int64_t(FData.size()) - FPosition));
    std::memcpy(buffer, FData.data() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int TStringStream::Write(const void* buffer, int count)
{
    if (count <= 0) return 0;
    // Writing past the end grows the string through Grow; the position never exceeds the size, so
    // no gap is left.
    size_t end = size_t(FPosition) + size_t(count);
    if (end > FData.size()) Grow(end);
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition = int64_t(end);
    return count;
}

void TStringStream::Grow(size_t newSize)
{
    // A size the memory cannot hold raises the library's error, not the
    // allocator's, and leaves the data as it was.
    if (newSize > FData.max_size()) throw EOutOfMemory("内存不足");
    try {
        FData.resize(newSize);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("内存不足");
    }
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t pos = FPosition;
    // Unlike the memory streams, a target before 0 or past the end is clamped: Seek(-5,
    // soBeginning) gives 0, and Seek(3, soEnd) gives the size.
    switch (origin) {
    case soBeginning: pos = offset; break;
    case soCurrent: pos += offset; break;
    case soEnd: pos = int64_t(FData.size()) + offset; break;
    }
    // The position stays within the string.
    FPosition = std::clamp<int64_t>(pos, 0, int64_t(FData.size()));
    return FPosition;
}

void TStringStream::SetSize(int64_t newSize)
{
    if (newSize < 0) throw EStreamError("无效的流操作");
    // Grow shrinks as well as grows, and the position is pulled back to the new end.
    Grow(size_t(newSize));
    if (FPosition > newSize) FPosition = newSize;
}

std::string TStringStream::ReadString(int count)
{
    // Unlike TStream::ReadString, a short string comes back instead of an error: asking for 5
    // bytes at position 8 of 10 returns 2.
    if (count <= 0 || FPosition >= int64_t(FData.size())) return std::string();
    size_t n = std::min<size_t>(size_t(count), FData.size() - size_t(FPosition));
    std::string s = FData.substr(size_t(FPosition), n);
    FPosition += int64_t(n);
    return s;
}

void TStringStream::WriteString(const std::string& s)
{
    // The count is capped at INT_MAX for Write's int parameter, and Write always takes all it is
    // given.
    Write(s.data(), int(std::min<size_t>(s.size(), size_t(std::numeric_limits<int>::max()))));
}
