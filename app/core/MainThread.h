#pragma once

#include <functional>

// Runs work on the program's main thread and waits for it: at once when
// called there, else through the main thread's event queue, in call order.
// An exception of work reaches the caller.
void OnMainThread(const std::function<void()>& work);

// Runs work on a thread of its own while the calling (main) thread goes on
// handling its events, and returns when work has ended, with its exception.
void RunOffMainThread(const std::function<void()>& work);
