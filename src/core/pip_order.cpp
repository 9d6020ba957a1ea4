/*
 * Reorders a layout record's PIP entries by exchanging them in place, for PIP numbers 1 to
 * kPipCount. SwapPips does the exchange, and the forward and backward moves are built on it. Each
 * move returns the number the PIP now has.
 */
#include "core/pip_order.h"

#include <utility>

namespace quorvel {

namespace {

bool InRange(int pip) {
    return pip >= 1 && pip <= static_cast<int>(kPipCount);
}

TPipEntry& Entry(TPipSetup& setup, int pip) {
    return setup[static_cast<std::size_t>(pip - 1)];
}

} // namespace

void SwapPips(TPipSetup& setup, int a, int b) {
    if (a == b || !InRange(a) || !InRange(b)) {
        return;
    }
    TPipEntry& first = Entry(setup, a);
    TPipEntry& second = Entry(setup, b);
    // After the whole entries are swapped, swapping these four fields again cancels their
    // exchange, so each one stays in the entry that held it.
    std::swap(first, second);
    // The layout's values go back to the entries that held them.
    std::swap(first.ProfileIndex, second.ProfileIndex);
    std::swap(first.PIPType, second.PIPType);
    std::swap(first.BackFile, second.BackFile);
    std::swap(first.FrontFile, second.FrontFile);
}

void SwapPipInputs(TPipSetup& setup, int a, int b) {
    if (a == b || !InRange(a) || !InRange(b)) {
        return;
    }
    std::swap(Entry(setup, a).InputIndex, Entry(setup, b).InputIndex);
}

int BringPipForward(TPipSetup& setup, int pip) {
    if (!InRange(pip) || pip == static_cast<int>(kPipCount)) {
        return pip;
    }
    SwapPips(setup, pip, pip + 1);
    return pip + 1;
}

int SendPipBackward(TPipSetup& setup, int pip) {
    if (!InRange(pip) || pip == 1) {
        return pip;
    }
    SwapPips(setup, pip, pip - 1);
    return pip - 1;
}

} // namespace quorvel
