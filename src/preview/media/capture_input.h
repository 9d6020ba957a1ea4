#pragma once
// Which FFmpeg input reads a capture source named in the settings file: a video device or a
// screen. Each platform names its own: /dev/video<n> on Linux; "video=<device name>" (DirectShow)
// and "gdigrab:<what>" (the desktop or one window) on Windows.

#include <QByteArray>
#include <QString>

namespace quorvel::media {

struct CaptureInput {
    const char* format =
        nullptr;     // FFmpeg's input format, nullptr when the url is no capture source
    QByteArray name; // what FFmpeg opens with that format
};

CaptureInput CaptureInputOf(const QString& url);

} // namespace quorvel::media
