// clsPlatformEnding: the system's requests that the program end — a stop key
// on its terminal, a signal, the console window closed, the learner logging
// off, the machine shutting down — brought to the one waiting loop that ends
// the program the way 退出 does.
#pragma once

#include <chrono>

/// Starts taking the system's end requests; call once, first thing in
/// main, before any thread is started. On Linux SIGINT and SIGTERM are
/// blocked in this thread and every thread started after it, so only
/// WaitForEndRequest receives them. On Windows Ctrl+C, Ctrl+Break, the
/// console closed, logging off and shutdown are caught.
void CatchEndRequests();

/// Waits up to Wait for an end request; true when one has come (since
/// CatchEndRequests, or from RequestEnd).
bool WaitForEndRequest(std::chrono::milliseconds Wait);

/// Asks for the end from inside the program ("[close]", a fault page shown),
/// exactly as a stop signal would. Safe from any thread.
void RequestEnd();

/// Says the program has finished ending (its data closed and the bank
/// locked again). Where the system ends the process as soon as its end
/// request has been answered (the console closed, logging off, shutdown),
/// that answer waits for this call, so nothing is cut off half done.
void EndingFinished();
