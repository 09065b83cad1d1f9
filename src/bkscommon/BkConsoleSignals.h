#pragma once

// The console stop events of a terminal program (SIGINT, SIGQUIT, SIGHUP, SIGTERM), taken by one
// thread of their own that waits for them with sigwait instead of an asynchronous handler.
namespace BkConsoleSignals {

// Blocks the four signals in the calling thread (threads it starts later inherit the block),
// starts the waiting thread once per process and makes handler the action for every one of them.
// The handler runs on the waiting thread. False when the signals or the thread cannot be set up.
bool Arm(void (*handler)());

// Once it returns the handler is not running and is never called again; signals that arrive
// later are taken and dropped.
void Disarm();

}  // namespace BkConsoleSignals
