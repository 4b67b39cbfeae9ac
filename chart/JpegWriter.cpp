#include "chart/JpegWriter.h"

#include <QImage>
#include <QSaveFile>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return; we jump back to the encoder
// with the library's message. Only plain C data live between setjmp and the jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ExitWithMessage(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// A growing malloc'd buffer as libjpeg's output; freed by the encoder in every case.
struct MemoryDestination {
    jpeg_destination_mgr base;
    JOCTET* data;
    std::size_t capacity;
};

constexpr std::size_t kFirstBufferSize = 64 * 1024;

void StartBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->data = static_cast<JOCTET*>(std::malloc(kFirstBufferSize));
    if (!dest->data)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->capacity = kFirstBufferSize;
    dest->base.next_output_byte = dest->data;
    dest->base.free_in_buffer = dest->capacity;
}

boolean GrowBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    const std::size_t used = dest->capacity;
    auto* grown = static_cast<JOCTET*>(std::realloc(dest->data, used * 2));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    dest->data = grown;
    dest->capacity = used * 2;
    dest->base.next_output_byte = dest->data + used;
    dest->base.free_in_buffer = dest->capacity - used;
    return TRUE;
}

void FinishBuffer(j_compress_ptr) {}

// Runs the compression; false with the library's message in errors.message on failure. `rgb` is 24-bit RGB.
bool Compress(const QImage& rgb, int quality, ErrorManager& errors, MemoryDestination& dest,
              std::size_t& size) {
    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ExitWithMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest.base.init_destination = StartBuffer;
    dest.base.empty_output_buffer = GrowBuffer;
    dest.base.term_destination = FinishBuffer;
    cinfo.dest = &dest.base;

    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // Rows one by one: a QImage row may be padded beyond width x 3 bytes.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    size = dest.capacity - dest.base.free_in_buffer;
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality, QString* error) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        if (error)
            *error = QStringLiteral("empty image");
        return {};
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    ErrorManager errors{};
    MemoryDestination dest{};
    std::size_t size = 0;
    const bool ok = Compress(rgb, quality, errors, dest, size);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(dest.data), static_cast<qsizetype>(size));
    std::free(dest.data);
    if (!ok && error)
        *error = QString::fromLocal8Bit(errors.message);
    return bytes;
}

bool WriteJpegFile(const QImage& image, const QString& path, int quality, QString* error) {
    const QByteArray bytes = EncodeJpeg(image, quality, error);
    if (bytes.isEmpty())
        return false;
    // QSaveFile writes a temporary file beside its target, renames it into place on commit and removes it
    // when the write fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
