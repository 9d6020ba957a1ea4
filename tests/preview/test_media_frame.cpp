// Frames, the blend rule and picture loading.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <cmath>

#include "preview/media/ffmpeg_reader.h"
#include "preview/media/frame_factory.h"
#include "preview/media/media_frame.h"
#include "preview/media/video_format.h"
#include "test_media.h"

namespace quorvel::media {
namespace {

// Writes each row separately through row(y), covering only the w pixels of that row, so it assumes
// nothing about how rows sit in memory; every pixel of the uninitialised frame is written before
// it is returned.
MutableFramePtr Filled(int w, int h, std::uint32_t pixel) {
    MutableFramePtr f = MediaFrame::CreateUninitialised(w, h);
    for (int y = 0; y < h; ++y) {
        std::fill(f->row(y), f->row(y) + w, pixel);
    }
    return f;
}

// The source channel is a/2, never above its alpha, so each source is a valid premultiplied pixel;
// e.g. a=128, s=64, d=200 gives 64 + 200*127/255 = 163.6, so 164 is expected.
TEST(BlendPixel, MatchesRoundedPremultipliedSourceOver) {
    // Every alpha and a spread of channel values against the exact rational result.
    for (std::uint32_t a = 0; a <= 255; ++a) {
        // Steps of 5 give 52 destination values, 0 through 255.
        for (std::uint32_t d = 0; d <= 255; d += 5) {
            const std::uint32_t s = a / 2; // a valid premultiplied channel
            const std::uint32_t src = (a << 24) | (s << 16) | (s << 8) | s;
            // An opaque grey destination with all three colour channels equal, so checking only
            // the lowest byte of the result is enough.
            const std::uint32_t dst = 0xFF000000u | (d << 16) | (d << 8) | d;
            const std::uint32_t out = BlendPixel(dst, src);
            const auto expected = std::uint32_t(std::lround(s + d * (255.0 - a) / 255.0));
            ASSERT_EQ(out & 0xFFu, expected) << "alpha " << a << " dst " << d;
            // The result alpha is a + 255*(255-a)/255, which is 255 for every a.
            ASSERT_EQ(out >> 24, 255u) << "over an opaque pixel the result stays opaque";
        }
    }
    // With source alpha 0 the destination keeps its full weight, so every channel is unchanged.
    EXPECT_EQ(BlendPixel(0x12345678u, 0u), 0x12345678u) << "transparent leaves dst";
    // With source alpha 255 the destination's weight is zero, so the result is exactly the source.
    EXPECT_EQ(BlendPixel(0x12345678u, 0xFF010203u), 0xFF010203u) << "opaque replaces dst";
    // The red channel 255 exceeds the alpha 0, and adding the full white destination would give
    // 510; the result must clamp at 255.
    EXPECT_EQ(BlendPixel(0xFFFFFFFFu, 0x00FF0000u) & 0x00FF0000u, 0x00FF0000u)
        << "an invalid pixel saturates instead of wrapping";
}

// The four Cut arguments act as left, top, right and bottom edges: (4,3,20,20) clips to 10 and 8,
// giving 6 by 5, and (5,5,5,9) has equal left and right.
TEST(MediaFrame, CutClipsToTheFrameAndRefusesEmptyParts) {
    MutableFramePtr f = MediaFrame::Create(10, 8);
    f->row(3)[4] = 0xFF00FF00u;
    const MutableFramePtr cut = f->Cut(4, 3, 20, 20);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), QSize(6, 5));
    // The pixel set at (4,3) becomes the cut's top-left pixel.
    EXPECT_EQ(cut->row(0)[0], 0xFF00FF00u);
    EXPECT_FALSE(f->Cut(5, 5, 5, 9)) << "zero width";
    EXPECT_FALSE(f->Cut(20, 0, 30, 8)) << "outside";
}

// Output pixel x samples the source at its centre, (x + 0.5 + 2) * 4/8; e.g. x=0 gives 1.25,
// source index 1, value 2. Pixels from 6 onward lie past the rectangle's right edge and stay 0.
TEST(MediaFrame, OverlayRectStretchesByNearestPixelAtCentresAndClips) {
    MutableFramePtr src = MediaFrame::CreateUninitialised(4, 1);
    for (int x = 0; x < 4; ++x) {
        src->row(0)[x] = 0xFF000000u | std::uint32_t(x + 1);
    }
    MutableFramePtr dst = MediaFrame::Create(10, 2);
    dst->OverlayRect(*src, QRect(-2, 0, 8, 2)); // two output pixels per input pixel, left clipped
    const std::uint32_t expected[] = {2, 2, 3, 3, 4, 4, 0, 0, 0, 0};
    for (int x = 0; x < 10; ++x) {
        // Row 1 is inside the two-row rectangle, so it shows the same samples as row 0.
        EXPECT_EQ(dst->row(1)[x] & 0xFFu, expected[x]) << "x " << x;
    }
    MutableFramePtr half = MediaFrame::Create(2, 1);
    half->OverlayRect(*src, QRect(0, 0, 2, 1));
    // Centres 0.5 and 1.5 scale by 2 to 1 and 3, picking source values 2 and 4.
    EXPECT_EQ(half->row(0)[0] & 0xFFu, 2u) << "2:1 samples the second of each pair";
    EXPECT_EQ(half->row(0)[1] & 0xFFu, 4u);
}

TEST(MediaFrame, AnalyseFindsOpacityAndVisibleRuns) {
    // Create gives a transparent frame here, so only the three pixels set below are visible.
    MutableFramePtr f = MediaFrame::Create(100, 3);
    f->row(1)[10] = 0x80800000u;
    f->row(1)[20] = 0x80800000u; // 9 pixels apart: merged into one run
    f->row(1)[60] = 0xFF0000FFu; // far: a run of its own
    f->Analyse();
    EXPECT_FALSE(f->opaque());
    ASSERT_TRUE(f->hasRuns());
    EXPECT_EQ(f->runsEnd(0) - f->runsBegin(0), 0);
    ASSERT_EQ(f->runsEnd(1) - f->runsBegin(1), 2);
    EXPECT_EQ(f->runsBegin(1)[0].begin, 10);
    // Run ends are exclusive: the run starting at 10 includes pixel 20 and ends at 21.
    EXPECT_EQ(f->runsBegin(1)[0].end, 21);
    EXPECT_EQ(f->runsBegin(1)[1].begin, 60);
    EXPECT_EQ(f->runsBegin(1)[1].end, 61);

    // A frame filled only with alpha-255 pixels is reported as opaque after Analyse.
    MutableFramePtr solid = Filled(8, 2, 0xFF102030u);
    solid->Analyse();
    EXPECT_TRUE(solid->opaque());
}

TEST(FramePool, RecyclesBuffersOfTheSameSizeOnly) {
    // The inner scope releases the first frame back to the pool before the same size is acquired
    // again.
    FramePool pool(2);
    const std::uint8_t* first = nullptr;
    {
        MutableFramePtr a = pool.Acquire(16, 8);
        a->SetTag(7);
        a->SetOpaque(true);
        first = a->bits();
    }
    MutableFramePtr again = pool.Acquire(16, 8);
    // Same dimensions hand back the very same buffer.
    EXPECT_EQ(again->bits(), first);
    EXPECT_EQ(again->tag(), 7) << "the producer's note comes back with its pixels";
    EXPECT_FALSE(again->opaque()) << "alpha knowledge does not survive reuse";
    MutableFramePtr other = pool.Acquire(8, 8);
    // A different size must not receive the 16 by 8 buffer.
    EXPECT_NE(other->bits(), first);
}

// The pool is destroyed while a frame it produced is still held; the frame must remain writable
// afterwards.
TEST(FramePool, FramesOutliveThePool) {
    MutableFramePtr survivor;
    {
        FramePool pool;
        survivor = pool.Acquire(4, 4);
    }
    survivor->row(0)[0] = 1; // still owned memory; freed when survivor goes (checked by ASan)
    EXPECT_EQ(survivor->row(0)[0], 1u);
}

// The picture formats the factory must read, with alpha kept where the format has it.
TEST(LoadPicture, ReadsEveryPictureFormatWithAlpha) {
    // The PNG decode is the reference that the other alpha formats are compared against.
    const MutableFramePtr reference = LoadPicture(testing::AlphaPicture(QStringLiteral("png")));
    ASSERT_TRUE(reference) << "ffmpeg could not make the test picture";
    ASSERT_EQ(reference->size(), QSize(32, 24));
    // Column 16 has alpha 128: red premultiplied to 128.
    EXPECT_EQ(reference->row(5)[16], 0x80800000u);
    // A fully transparent premultiplied pixel is all zero, colour included.
    EXPECT_EQ(reference->row(5)[0], 0u);
    EXPECT_FALSE(reference->opaque());

    // Each of these formats stores full alpha, so row 7 must match the PNG exactly, pixel for
    // pixel.
    for (const char* ext : {"tga", "tiff", "bmp"}) {
        SCOPED_TRACE(ext);
        const MutableFramePtr f = LoadPicture(testing::AlphaPicture(QLatin1String(ext)));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->size(), reference->size());
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(f->row(7)[x], reference->row(7)[x]) << "column " << x;
        }
    }
    // GIF transparency is all or nothing, so only the two ends of a row are checked: column 0
    // transparent, column 31 opaque.
    const MutableFramePtr gif = LoadPicture(testing::AlphaPicture(QStringLiteral("gif")));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->row(3)[0] >> 24, 0u) << "GIF transparency kept";
    EXPECT_EQ(gif->row(3)[31] >> 24, 255u);
    const MutableFramePtr jpeg = LoadPicture(testing::AlphaPicture(QStringLiteral("jpg")));
    ASSERT_TRUE(jpeg);
    // JPEG carries no alpha, so the frame must come out opaque.
    EXPECT_TRUE(jpeg->opaque());

    EXPECT_FALSE(LoadPicture(testing::TestMediaDir() + QStringLiteral("/missing.png")));
    // An existing clip path given an unknown extension must also yield no frame.
    EXPECT_FALSE(LoadPicture(testing::RedBlueClip() + QStringLiteral(".nothing")));
}

// Returns an empty array when the file cannot be opened; callers treat empty as a failure.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the path on success and an empty string if the open fails or fewer bytes are written.
// Truncate matters because a shorter cut is later written over the same name.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

// The picture as the two decoders read the file themselves (Qt's reader on the file, FFmpeg's
// demuxer on its path), with the loader's choices: BMP to FFmpeg first, FFmpeg for what Qt refuses.
MutableFramePtr DecodedFromTheFile(const QString& path) {
    MutableFramePtr frame;
    // The suffix test ignores case, so .BMP takes the FFmpeg path too.
    const bool bmp =
        QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    if (bmp) {
        frame = DecodePictureWithFfmpeg(path, ZeroAlpha::MeansOpaque);
    }
    // Reached when the file is not a BMP, or when FFmpeg gave nothing for it.
    if (!frame) {
        QImageReader reader(path);
        // Stops Qt from applying orientation metadata, so the frame keeps the layout the file
        // stores.
        reader.setAutoTransform(false);
        const QImage image = reader.read();
        if (!image.isNull()) {
            frame = MediaFrame::FromImage(image);
        } else {
            // Qt refused the file, so FFmpeg is given the path instead.
            frame = DecodePictureWithFfmpeg(path);
        }
    }
    // Only frames not already marked opaque are analysed; Analyse is what sets opaque() for a
    // frame with alpha, as the solid frame in the Analyse test shows.
    if (frame && !frame->opaque()) {
        frame->Analyse();
    }
    return frame;
}

// Both null, or the same size, alpha knowledge and pixels.
::testing::AssertionResult SamePicture(const MutableFramePtr& a, const MutableFramePtr& b) {
    if (!a || !b) {
        return !a && !b ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure()
                              << (a ? "only the first" : "only the second") << " loaded";
    }
    // Size and opacity are compared first; the pixel loop indexes both frames by a's dimensions,
    // so it runs only once the sizes are equal.
    if (a->size() != b->size() || a->opaque() != b->opaque()) {
        return ::testing::AssertionFailure()
               << a->width() << "x" << a->height() << (a->opaque() ? " opaque" : "") << " against "
               << b->width() << "x" << b->height() << (b->opaque() ? " opaque" : "");
    }
    for (int y = 0; y < a->height(); ++y) {
        for (int x = 0; x < a->width(); ++x) {
            // Stops at the first differing pixel and reports both values in hex.
            if (a->row(y)[x] != b->row(y)[x]) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << std::hex << a->row(y)[x]
                       << " against " << b->row(y)[x];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Both null, or the same size (the pixels of a picture cut short are partly whatever the decoder
// left in memory).
::testing::AssertionResult SameShape(const MutableFramePtr& a, const MutableFramePtr& b) {
    if (!a || !b) {
        return !a && !b ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure()
                              << (a ? "only the first" : "only the second") << " loaded";
    }
    // Only dimensions are compared; the pixel values are left unchecked.
    if (a->size() != b->size()) {
        return ::testing::AssertionFailure() << a->width() << "x" << a->height() << " against "
                                             << b->width() << "x" << b->height();
    }
    return ::testing::AssertionSuccess();
}

// A picture in memory decodes to what the decoders make of the same bytes as a file with that
// extension, and so does LoadPicture, which reads the file into memory first: for each kind whole,
// under another kind's extension (the content decides, as for a file) and cut short anywhere (a
// partial picture or nothing, the same either way).
TEST(LoadPictureData, GivesWhatTheSameBytesGiveAsAFile) {
    struct Case {
        const char* kind;   // the test picture's format
        const char* suffix; // the extension the bytes are given under
        bool loads;
    };
    // A suffix unlike the kind means the content must decide; an empty suffix gives a name with no
    // extension at all.
    const Case cases[] = {
        {"png", "png", true}, {"tga", "tga", true},  {"tiff", "tiff", true}, {"tiff", "tif", true},
        {"bmp", "bmp", true}, {"gif", "gif", true},  {"jpg", "jpg", true},   {"jpg", "JPEG", true},
        {"png", "PNG", true}, {"png", "tga", true},  {"png", "bmp", true},   {"bmp", "png", true},
        {"gif", "jpg", true}, {"jpg", "gif", true},  {"tiff", "png", true},  {"png", "", true},
        {"bmp", "", true},    {"tga", "png", false}, // TGA has no signature: only its extension
                                                     // names it
    };
    // Every case writes into the same temporary directory, which is removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " as ." + c.suffix);
        const QByteArray bytes = FileBytes(testing::AlphaPicture(QLatin1String(c.kind)));
        ASSERT_FALSE(bytes.isEmpty()) << "ffmpeg could not make the test picture";
        const QString suffix = QLatin1String(c.suffix);
        const QString name = dir.filePath(QStringLiteral("picture") +
                                          (suffix.isEmpty() ? QString() : u'.' + suffix));
        ASSERT_FALSE(WriteFile(name, bytes).isEmpty());
        const MutableFramePtr fromMemory = LoadPictureData(bytes, suffix);
        // A mismatch stops the case, since the comparisons below would be meaningless.
        ASSERT_EQ(bool(fromMemory), c.loads);
        if (fromMemory) {
            EXPECT_EQ(fromMemory->size(), QSize(32, 24));
        }
        // Both routes from the file must agree with the in-memory result, down to opacity and
        // every pixel.
        EXPECT_TRUE(SamePicture(DecodedFromTheFile(name), fromMemory));
        EXPECT_TRUE(SamePicture(LoadPicture(name), fromMemory));

        for (const qsizetype length :
             {qsizetype(1), qsizetype(8), qsizetype(40), bytes.size() / 2, bytes.size() - 1}) {
            SCOPED_TRACE("the first " + std::to_string(length) + " bytes");
            const QByteArray cut = bytes.left(length);
            // Overwrites the full picture written above with the cut, under the same name.
            ASSERT_FALSE(WriteFile(name, cut).isEmpty());
            const MutableFramePtr partial = LoadPictureData(cut, suffix);
            // Only shape is compared, because the pixels of a truncated picture are partly
            // undefined.
            EXPECT_TRUE(SameShape(DecodedFromTheFile(name), partial));
            EXPECT_TRUE(SameShape(LoadPicture(name), partial));
            if (length <= 8) {
                EXPECT_FALSE(partial) << "no format's header fits in 8 bytes";
            }
        }
    }
}

// No bytes, text, noise or zeros under any extension: no picture, and no crash.
TEST(LoadPictureData, EmptyOrGarbageBytesGiveNothing) {
    // 200 lines of 22 bytes: 4400 bytes of plain text.
    QByteArray text;
    for (int i = 0; i < 200; ++i) {
        text += "this is not a picture\n";
    }
    QByteArray zeros(4096, '\0');
    QByteArray noise(4096, Qt::Uninitialized);
    // A fixed seed makes the noise identical on every run, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        // Each byte takes the top eight bits of the state.
        byte = char(state >> 24);
    }
    // The empty suffix checks bytes with no extension to go on.
    for (const char* suffix : {"png", "jpg", "jpeg", "bmp", "tga", "gif", "tif", "tiff", ""}) {
        SCOPED_TRACE(suffix);
        EXPECT_FALSE(LoadPictureData(QByteArray(), QLatin1String(suffix)));
        EXPECT_FALSE(LoadPictureData(text, QLatin1String(suffix)));
        EXPECT_FALSE(LoadPictureData(noise, QLatin1String(suffix)));
        EXPECT_FALSE(LoadPictureData(zeros, QLatin1String(suffix)));
    }
}

TEST(VideoFormat, CodesGiveTheRecordAndSizeOperatorsExpect) {
    // Code 19 keeps only the code: no size and no frame rate.
    const AVProps nineteen = AVPropsForCode(19);
    EXPECT_EQ(nineteen.formatCode, 19);
    EXPECT_EQ(nineteen.width, 0) << "codes below 20 keep the code alone";
    EXPECT_EQ(nineteen.framesPerSecond, 0.0);
    // Codes 20 and 250 both clear the code and give 1280 by 720, 16:9, at 30 frames per second.
    for (int code : {20, 250}) {
        const AVProps p = AVPropsForCode(code);
        EXPECT_EQ(p.formatCode, 0);
        EXPECT_EQ(p.width, 1280);
        EXPECT_EQ(p.height, 720);
        EXPECT_EQ(p.aspectX, 16);
        EXPECT_EQ(p.aspectY, 9);
        EXPECT_EQ(p.framesPerSecond, 30.0);
    }
    EXPECT_EQ(AVPropsForCode(-3).formatCode, -3);
    // Code 0 resolves to width 0, which the message says means each source keeps its own size.
    const ResolvedFormat own = ResolveFormat(AVPropsForCode(0));
    EXPECT_EQ(own.width, 0) << "0: each source's own size";
    // Code 15 resolves to 1920 by 1080 at 60 frames per second.
    const ResolvedFormat hd = ResolveFormat(AVPropsForCode(15));
    EXPECT_EQ(QSize(hd.width, hd.height), QSize(1920, 1080));
    EXPECT_EQ(hd.framesPerSecond, 60.0);
    for (std::size_t i = 0; i < kVideoFormats.size(); ++i) {
        // Entry i must hold code i+1, so a code can be looked up directly by position.
        EXPECT_EQ(kVideoFormats[i].code, int(i) + 1) << "the table is indexed by code";
    }
}

} // namespace
} // namespace quorvel::media
