/*
 * Reads and writes JPEG pictures with libjpeg for TJPEGImage, which holds two forms of one
 * picture: decoded pixels in a TBitmap and compressed bytes in FData, with FDataValid saying
 * whether the bytes still match the pixels. Loading decodes into a temporary first and keeps the
 * bytes it read, so saving an unchanged picture writes them back without compressing again.
 * Changing the pixels (grayscale, assigning another graphic) drops the bytes, and JPEGNeeded
 * compresses again only when Data or SaveToStream asks. libjpeg errors longjmp back to a setjmp
 * point and are then raised as exceptions.
 */
#include "Jpeg.h"
#include "QzGuiPrivate.h"
#include "Streams.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

using namespace qzgui;

QZ_CLASS_IMPL(TJPEGImage, TGraphic)

namespace {

// libjpeg reports errors through a callback; we jump back and raise.
struct TJpegError {
    // Mgr must stay the first member: libjpeg hands back a pointer to it, and OnError casts that
    // pointer to the whole struct to reach Jump and Message.
    jpeg_error_mgr Mgr;
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit must not return, so the message is formatted into the buffer and control
// jumps back to the matching setjmp.
void OnError(j_common_ptr info)
{
    auto* err = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, err->Message);
    longjmp(err->Jump, 1);
}

// Swallows libjpeg's printed messages so nothing goes to the console.
void OnMessage(j_common_ptr) {}

// Data that ends before the picture does is refused rather than shown with
// the missing rows made up. Data that lacks only its end marker still loads
// (some devices write it so): the decoder reads ahead a little and meets the
// end while the last band of rows is being decoded, which is allowed. Other
// warnings are passed over.
void OnDecodeMessage(j_common_ptr info, int level)
{
    // A negative level is a warning in libjpeg; only the premature-end warning during
    // decompression is looked at.
    if (level >= 0 || info->err->msg_code != JWRN_JPEG_EOF || info->is_decompressor == 0) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    // Example: max_v_samp_factor 2 gives a band of 16 rows; with 100 output rows, a premature end
    // at scanline 90 (90 + 16 ≥ 100) is tolerated, while one at scanline 50 (66 < 100) ends the
    // decode as an error. An output_height of 0 means the header stage.
    const JDIMENSION lastBand = JDIMENSION(std::max(d->max_v_samp_factor, 1) * DCTSIZE);
    if (d->output_height == 0 || d->output_scanline + lastBand < d->output_height) (*info->err->error_exit)(info);
}

// Decodes into img, or returns false with err.Message saying why. A longjmp out
// of libjpeg lands here and skips destructors, so this frame owns no object
// that has one: the picture and the decoder state belong to the caller.
bool RunDecode(jpeg_decompress_struct& info, TJpegError& err, const std::string& data, QImage& img, bool& gray)
{
    // setjmp returns nonzero when OnError jumps back; the caller then destroys the decoder.
    if (setjmp(err.Jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), (unsigned long)data.size());
    jpeg_read_header(&info, TRUE);
    // Checked before the decoder allocates anything for the picture.
    if (!PictureSizeAllowed(info.image_width, info.image_height)) {
        std::snprintf(err.Message, sizeof err.Message, "%u x %u 像素的图片太大",
                      unsigned(info.image_width), unsigned(info.image_height));
        return false;
    }
    // Grayscale is noted from the file's own colour space before the output is forced to RGB, so a
    // grey file still decodes to three bytes per pixel.
    gray = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Format_RGB888 holds three bytes per pixel, the same row layout JCS_RGB output writes, so
    // each scanLine is handed straight to libjpeg.
    img = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (img.isNull()) {
        std::snprintf(err.Message, sizeof err.Message, "内存不足,不能容纳图片");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = img.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

QImage Decode(const std::string& data, bool& gray)
{
    // Value-initialised because jpeg_destroy_decompress below runs whatever point RunDecode
    // reached.
    jpeg_decompress_struct info{};
    TJpegError err{};
    info.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnError;
    err.Mgr.output_message = OnMessage;
    // Warnings come through emit_message with their level, where the end-of-data rule is applied.
    err.Mgr.emit_message = OnDecodeMessage;
    QImage img;
    bool ok = RunDecode(info, err, data, img, gray);
    // Destroyed here, after RunDecode's frame has gone, on both the success and the failure path.
    jpeg_destroy_decompress(&info);
    if (!ok) throw EInvalidGraphic(std::string("JPEG 错误: ") + err.Message);
    return img.convertToFormat(QImage::Format_RGB32);
}

std::string Encode(const QImage& src, int quality, bool gray, bool progressive)
{
    // Converted to the layout the compressor is told about below: one byte per pixel for grey,
    // three for colour.
    QImage img = src.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info{};
    TJpegError err{};
    info.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnError;
    err.Mgr.output_message = OnMessage;
    // jpeg_mem_dest allocates and grows this buffer; it is freed with free on both the normal and
    // the error path.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&info);
        free(buf);
        throw EInvalidGraphicOperation(std::string("JPEG 错误: ") + err.Message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buf, &size);
    info.image_width = JDIMENSION(img.width());
    info.image_height = JDIMENSION(img.height());
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults depends on in_color_space, so the colour space is set first.
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but the compressor only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(img.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied out before the compressor and its buffer are released.
    std::string out(reinterpret_cast<const char*>(buf), size_t(size));
    jpeg_destroy_compress(&info);
    free(buf);
    return out;
}

} // namespace

void RegisterJpegFormat()
{
    TPicture::RegisterFileFormat("jpg", "JPEG Image File", TJPEGImage::StaticClass());
    TPicture::RegisterFileFormat("jpeg", "JPEG Image File", TJPEGImage::StaticClass());
}

TJPEGImage::TJPEGImage() : FBitmap(std::make_unique<TBitmap>()) {}
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(TPersistent* source)
{
    // Copying from another JPEG keeps its bytes and their validity, so saving the copy does not
    // compress again.
    if (auto* j = DynamicCast<TJPEGImage>(source)) {
        FBitmap->Assign(j->FBitmap.get());
        FData = j->FData;
        FDataValid = j->FDataValid;
        FQuality = j->FQuality;
        FGrayscale = j->FGrayscale;
        Changed();
        return;
    }
    if (auto* g = DynamicCast<TGraphic>(source)) {
        // Any other picture is taken as pixels and compressed when needed.
        FBitmap->Assign(g);
        // Set to 24-bit, the same as a loaded JPEG (LoadFromStream).
        FBitmap->SetPixelFormat(pf24bit);
        FData.clear();
        FDataValid = false;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// Empty only when there are neither pixels nor bytes.
bool TJPEGImage::Empty() const { return FBitmap->Empty() && !FDataValid; }
int TJPEGImage::Width() const { return FBitmap->Width(); }
int TJPEGImage::Height() const { return FBitmap->Height(); }
void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("不能改变 JPEG 图像的大小"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("不能改变 JPEG 图像的大小"); }

void TJPEGImage::SetCompressionQuality(int v)
{
    // Example: 0 becomes 1, 150 becomes 100.
    v = std::clamp(v, 1, 100);
    if (v == FQuality) return;
    FQuality = v;
}

void TJPEGImage::SetGrayscale(bool v)
{
    if (v == FGrayscale) return;
    FGrayscale = v;
    // Turning grayscale on makes the pixels grey at once and drops the bytes; turning it off only
    // changes the flag, so grey pixels stay grey.
    if (v && !FBitmap->Empty()) {
        FBitmap->FinishDrawing();
        FBitmap->Image()->Img = FBitmap->Image()->Img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        FDataValid = false;
    }
    Changed();
}

void TJPEGImage::LoadFromStream(TStream* stream)
{
    // Reads everything from the stream's current position to its end.
    int64_t size = stream->Size() - stream->Position();
    if (size <= 0) throw EInvalidGraphic("JPEG 错误: 数据为空");
    std::string data = stream->ReadString(int(size));
    bool gray = false;
    // Decode raises before any member is touched, which keeps the image as it was on bad data.
    QImage img = Decode(data, gray);   // raises before anything changes
    FBitmap->SetPixelFormat(pf24bit);
    FBitmap->SetSize(img.width(), img.height());
    FBitmap->Image()->Img = img.convertToFormat(QImage::Format_BGR888);
    // The bytes read stay valid, so SaveToStream writes them back unchanged.
    FData = std::move(data);
    FDataValid = true;
    FGrayscale = gray;
    Changed();
}

void TJPEGImage::JPEGNeeded()
{
    // Nothing to do when the bytes are current or there are no pixels; an empty image keeps empty
    // bytes.
    if (FDataValid || FBitmap->Empty()) return;
    FBitmap->FinishDrawing();
    FData = Encode(FBitmap->Image()->Img, FQuality, FGrayscale, ProgressiveEncoding);
    FDataValid = true;
}

void TJPEGImage::DIBNeeded() {}

// May compress on this call; the reference is to the member.
const std::string& TJPEGImage::Data()
{
    JPEGNeeded();
    return FData;
}

TBitmap* TJPEGImage::Bitmap() { return FBitmap.get(); }

void TJPEGImage::SaveToStream(TStream* stream)
{
    JPEGNeeded();
    // An empty image writes nothing.
    if (!FData.empty()) stream->WriteBuffer(FData.data(), int(FData.size()));
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& r)
{
    // Drawing always uses the decoded pixels, never the bytes.
    FBitmap->Draw(canvas, r);
}
