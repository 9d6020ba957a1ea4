#pragma once
// Threads that run on their own (a reader's loop, a picture's decoding) and are never joined by
// whoever starts them: closing a source only asks its thread to end. The process still must not
// exit under them, or their thread-local clean-up runs against libraries already torn down. So
// they are started here, and the end of the process waits for them, for a bounded time.

#include <chrono>
#include <functional>

namespace quorvel {

// Starts `body` on a new thread. Throws std::system_error as std::thread does when no thread can
// be made.
void StartDetachedThread(std::function<void()> body);

// Waits until every thread started above has ended, at most `timeout`; true when none is left.
// The end of the process calls it with a short bound.
bool WaitForDetachedThreads(std::chrono::milliseconds timeout);

} // namespace quorvel
