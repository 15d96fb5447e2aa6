// Calls from worker threads to the main thread.
//
// A worker queues a call and waits until the main thread has run it. The main thread runs
// queued calls one at a time when it is woken for them. At shutdown the queue is closed: calls
// still waiting are dropped and their workers released, so no call ever runs after the window
// has gone and no worker waits for ever.
//
// The queue's mutex is the one lock the program's threads share.
#pragma once

#include <functional>

#include "platform/system/Classes.h"

namespace plat {

// Worker side: runs `call` on the main thread and returns once it has run (true), or at once
// when the queue is closed or closes meanwhile (false, the call did not run).
bool Synchronize(const std::function<void()>& call);

// Main thread: runs the calls queued so far, one at a time, in order. A call that opens a
// nested message loop (a message box) does not let the next call start inside it. Returns
// whether any call ran.
bool CheckSynchronize();

// How the main thread is woken when a call is queued. The window backend installs it; it may
// be invoked from any thread.
void SetWakeMainThread(std::function<void()> wake);

// How a completion handler runs on the main thread, errors included. The window backend installs
// it, so that an error escaping a handler is reported the way that backend reports errors (a
// message box, a line on standard error). Without one, handlers run directly and their errors
// are written to standard error: the worker waiting for the handler is released either way.
void SetMainThreadDispatch(
    std::function<void(const TNotifyEvent& handler, TObject* sender)> dispatch);

// Main thread: runs `handler(sender)` through the installed dispatch.
void DispatchOnMainThread(const TNotifyEvent& handler, TObject* sender);

// Main thread, at shutdown: drops the waiting calls, refuses every later one.
void CloseMainThreadQueue();

// Opens the queue again (tests that close it).
void ReopenMainThreadQueue();

}  // namespace plat
