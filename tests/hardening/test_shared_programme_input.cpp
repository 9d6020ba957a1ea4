// The programme input is the preview's background and may be a PIP's input too: it is opened once
// and its frames are shared. A source that serves only its first reader (a capture device held by
// one program, a stream that takes one client) must still show as the background.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hardening/loopback_listener.h"
#include "preview/preview_engine.h"
#include "preview/test_media.h"
#include "support/waits.h"

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A stream server on loopback that serves a clip to its first client only; later clients are
// taken and counted, and get nothing, as a busy source gives them nothing.
class OneClientServer {
public:
    explicit OneClientServer(QByteArray clip)
        : m_clip(std::move(clip))
        , m_listener(test::ListenOnLoopback(&m_port)) {
        if (m_listener >= 0) {
            m_thread = std::thread([this] { Serve(); });
        }
    }
    ~OneClientServer() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        for (int fd : m_clients) {
            ::close(fd);
        }
        if (m_listener >= 0) {
            ::close(m_listener);
        }
    }
    OneClientServer(const OneClientServer&) = delete;
    OneClientServer& operator=(const OneClientServer&) = delete;

    bool listening() const { return m_listener >= 0; }
    int port() const { return m_port; }
    int clients() const { return m_count.load(); }

private:
    void Serve() {
        std::size_t sent = 0;
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 10) == 1) {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd >= 0) {
                    m_clients.push_back(fd);
                    ++m_count;
                }
            }
            // The first client gets the clip again and again, a slice at a time, as a live
            // stream would; a full socket buffer just waits.
            if (!m_clients.empty()) {
                const std::size_t slice = std::min<std::size_t>(16384, m_clip.size() - sent);
                const ssize_t n = ::send(m_clients.front(), m_clip.constData() + sent, slice,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    sent = (sent + std::size_t(n)) % std::size_t(m_clip.size());
                }
            }
        }
    }

    QByteArray m_clip;
    int m_port = 0;
    int m_listener;
    std::vector<int> m_clients; // server thread until it ends
    std::atomic<int> m_count{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

TEST(SharedProgrammeInput, ASourceThatServesOneReaderIsOpenedOnceAndShowsAsTheBackground) {
    const QString clip = quorvel::testing::MakeMedia(
        QStringLiteral("colour_bars.ts"),
        QStringLiteral("-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v mpeg2video "
                       "-q:v 4 -f mpegts"));
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    OneClientServer server(file.readAll());
    ASSERT_TRUE(server.listening());

    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("quorvel.sav"));
    QFile map(settings);
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write(
        QStringLiteral("[Inputs]\nStreviaInput2=tcp://127.0.0.1:%1\n").arg(server.port()).toUtf8());
    map.close();
    PreviewStartup startup;
    startup.indexProgram = 2; // the background is input 2, which the PIPs may show too
    startup.inputCount = 2;
    startup.handoffPath = folder.filePath(QStringLiteral("none.dat"));
    startup.executableFolder = folder.path();
    startup.settingsPath = settings;

    PreviewEngine engine;
    engine.InitVideo(0); // each source's own size: the background's is the stream's
    engine.StartPreview(startup);
    (void)test::WaitFor([&] { return engine.videoSize().width != 0; }, 20s, 10ms);
    EXPECT_EQ(engine.videoSize(), (VideoSize{320, 240})) << "the background never delivered";
    std::this_thread::sleep_for(500ms); // time for a second reader to show up
    EXPECT_EQ(server.clients(), 1) << "the programme input was opened more than once";
    engine.StopPreview();
}
