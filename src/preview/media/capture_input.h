#pragma once
// Which FFmpeg input reads a capture source named in the settings file: a video device or a
// screen. Each platform names its own: /dev/video<n> on Linux; "video=<device name>" (DirectShow)
// and "gdigrab:<what>" (the desktop or one window) on Windows.

#include <QByteArray>
#include <QString>

namespace quorvel::media {

struct CaptureInput {
    // FFmpeg's input format; nullptr when the url is no capture source.
    const char* format = nullptr;
    // What FFmpeg opens with that format.
    QByteArray name;
};

CaptureInput CaptureInputOf(const QString& url);

} // namespace quorvel::media
