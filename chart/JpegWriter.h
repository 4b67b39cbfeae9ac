// JPEG files from images through libjpeg's IJG interface; a file appears whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// The image as baseline JPEG (24-bit colour) at the given quality, 0..100; empty with `error` set on failure.
QByteArray EncodeJpeg(const QImage& image, int quality, QString* error);

// Encodes the image, writes it to a temporary file beside `path` and renames that over `path`. On failure
// nothing is left behind, an existing file of that name is untouched and `error` tells why.
bool WriteJpegFile(const QImage& image, const QString& path, int quality, QString* error);
