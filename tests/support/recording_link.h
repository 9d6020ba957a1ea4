#pragma once
// A switcher link that records the codes it was asked to send, for tests with no bus and no
// switcher window.

#include <vector>

#include "link/switcher_link.h"

namespace quorvel::test {

class RecordingLink : public SwitcherLink {
public:
    RecordingLink()
        : SwitcherLink(0, nullptr) {}
    void SendStreviaMessage(qint32 code) override { sent.push_back(code); }
    bool SwitcherRunning() const override { return running; }
    void Restore() { emit restoreRequested(); }
    std::vector<qint32> sent;
    bool running = false;
};

} // namespace quorvel::test
