// Stop requests for the headless tool: Ctrl-C and SIGTERM (on Windows Ctrl+C, Ctrl+Break and
// closing the console) and, for a tool that another copy runs as its worker, bytes on
// standard input. The first request is the program's to act on at its next wait (the STOP
// button); the second ends the process at once, after the function given (which must be
// safe in a signal handler).
#pragma once

using BeforeExitAtOnce = void (*)();

// From now on the stop signals count as requests.
void CatchStopRequests(BeforeExitAtOnce beforeExit, int exitCode);
// Standard input carries requests too: every byte is one, and its end (the parent went
// away) is one. Read by StopRequests, which the message pump calls.
void WatchStopInput();
// The requests so far (0 or 1: a second one never returns).
int StopRequests();

// A write to a pipe whose reader has gone fails with an error instead of ending the program
// (on Linux SIGPIPE is ignored): a consumer that stops reading must not cut a run short.
void SurviveClosedPipes();
