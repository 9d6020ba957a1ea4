#pragma once
// The PIPs' drawing order and their places in the record: PIP 1 is drawn first, PIP 4 on top, so
// bringing a PIP forward is exchanging it with the next one.

#include "core/pip_entry.h"

namespace quorvel {

// Exchanges PIPs a and b (1 to 4) whole, but for the layout's own values that entry 0 carries
// (ProfileIndex, PIPType, BackFile, FrontFile): those stay in their entries. Nothing happens for
// a == b or a number out of range.
void SwapPips(TPipSetup& setup, int a, int b);

// Exchanges the inputs of PIPs a and b only.
void SwapPipInputs(TPipSetup& setup, int a, int b);

// Draws the PIP one step later (forward) or earlier (backward); returns its new number, the same
// number when it is already on top or at the bottom.
int BringPipForward(TPipSetup& setup, int pip);
int SendPipBackward(TPipSetup& setup, int pip);

} // namespace quorvel
