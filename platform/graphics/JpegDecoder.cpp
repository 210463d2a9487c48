#include "platform/graphics/JpegDecoder.h"

#include "platform/graphics/Orientation.h"
#include "platform/graphics/Resampler.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. Ours jumps back to
// the decode function, which frees libjpeg's state and returns the message. Only plain C data
// lives in the decode function's frame, so the jump skips no destructor.
struct TJpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOut(j_common_ptr info)
{
    auto* manager = reinterpret_cast<TJpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->Message);
    std::longjmp(manager->Jump, 1);
}

// Warnings after which libjpeg would go on and fill the rest of the picture with grey or
// garbage: a picture like that is a damaged picture, not a success.
bool IsDamageWarning(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

void EmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && IsDamageWarning(info->err->msg_code)) {
        JumpOut(info);
    }
}

void OutputNothing(j_common_ptr) {}

bool IsCmyk(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Converts one row of CMYK samples to 0xffRRGGBB pixels. Photoshop and most other writers
// mark their files with an Adobe segment and store the inks inverted (255 means no ink).
void CmykRowToRgb32(const JSAMPLE* cmyk, QRgb* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
        }
        out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

struct TJpegJob {
    const JOCTET* Data = nullptr;
    unsigned long Size = 0;
    const TTargetSize* Target = nullptr;
    QImage* Output = nullptr;   // allocated once the header is read
    QSize* PictureSize = nullptr;  // as stored, before turning upright
    QSize* TargetSize = nullptr;   // as stored
    int* Orientation = nullptr;
};

// The camera orientation of the Exif segment, if any; 1 otherwise.
int OrientationOf(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1) {
            const int orientation = ExifOrientation(QByteArrayView(marker->data, qsizetype(marker->data_length)));
            if (orientation != 1) {
                return orientation;
            }
        }
    }
    return 1;
}

// Decodes into *job.Output; returns false with manager.Message set on failure. Keep every
// local of this function plain data: see TJpegErrorManager.
bool RunDecode(const TJpegJob& job, TJpegErrorManager& manager)
{
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&manager.Base);
    manager.Base.error_exit = JumpOut;
    manager.Base.emit_message = EmitMessage;
    manager.Base.output_message = OutputNothing;
    if (setjmp(manager.Jump) != 0) {
        jpeg_destroy_decompress(&info);
        *job.Output = QImage();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, job.Data, job.Size);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);

    const QSize picture(int(info.image_width), int(info.image_height));
    if (picture.width() > MaxPictureSide || picture.height() > MaxPictureSide
        || qint64(picture.width()) * picture.height() > MaxPicturePixels) {
        std::snprintf(manager.Message, sizeof manager.Message, "picture of %dx%d is too large",
                      picture.width(), picture.height());
        jpeg_destroy_decompress(&info);
        return false;
    }
    *job.PictureSize = picture;
    *job.Orientation = OrientationOf(info);
    // The target is chosen for the upright picture.
    QSize target = *job.Target ? (*job.Target)(UprightSize(picture, *job.Orientation)) : QSize();
    target = target.isEmpty() ? picture : UprightSize(target, *job.Orientation);
    *job.TargetSize = target;

    info.scale_num = unsigned(JpegScaleNumerator(picture, target));
    info.scale_denom = 8;
    const bool cmyk = IsCmyk(info);
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA bytes are QImage's RGB32
    jpeg_start_decompress(&info);

    *job.Output = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (job.Output->isNull()) {
        std::snprintf(manager.Message, sizeof manager.Message, "out of memory for %ux%u pixels",
                      info.output_width, info.output_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                          JPOOL_IMAGE, info.output_width * 4, 1)
                              : nullptr;
    while (info.output_scanline < info.output_height) {
        auto* line = reinterpret_cast<QRgb*>(job.Output->scanLine(int(info.output_scanline)));
        if (cmyk) {
            jpeg_read_scanlines(&info, cmykRow, 1);
            CmykRowToRgb32(cmykRow[0], line, info.output_width, info.saw_Adobe_marker);
        } else {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(line);
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

int JpegScaleNumerator(QSize picture, QSize target)
{
    for (int m = 1; m < 8; ++m) {
        // libjpeg rounds scaled dimensions up.
        const qint64 width = (qint64(picture.width()) * m + 7) / 8;
        const qint64 height = (qint64(picture.height()) * m + 7) / 8;
        if (width >= target.width() && height >= target.height()) {
            return m;
        }
    }
    return 8;
}

TPictureResult DecodeJpeg(QByteArrayView bytes, const TTargetSize& target, const QString& name)
{
    TJpegErrorManager manager{};
    QImage image;
    QSize pictureSize, targetSize;
    int orientation = 1;
    const TJpegJob job{reinterpret_cast<const JOCTET*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                       &target, &image, &pictureSize, &targetSize, &orientation};
    if (!RunDecode(job, manager)) {
        return TPictureResult::Failure(name + QStringLiteral(": ") + QString::fromLocal8Bit(manager.Message));
    }
    if (image.size() != targetSize) {
        image = ResamplePicture(image, targetSize);
        if (image.isNull()) {
            return TPictureResult::Failure(name + QStringLiteral(": cannot scale to %1x%2")
                                                      .arg(targetSize.width()).arg(targetSize.height()));
        }
    }
    return TPictureResult{TurnUpright(image, orientation), UprightSize(pictureSize, orientation), {}};
}
