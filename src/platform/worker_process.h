// Workers: this program started again with other arguments, one process per port of a
// command that programs several ports. A worker's standard input and output are pipes to
// the parent, its standard error is the parent's. It runs in a process group of its own, so
// that the terminal's Ctrl-C reaches only the parent, which passes stop requests on through
// the worker's standard input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Worker {
  intptr_t process = -1;  // the process id on Linux, the process handle on Windows
  intptr_t input = -1;    // the parent's end of the worker's standard input
  intptr_t output = -1;   // the parent's end of the worker's standard output
};

// Starts this program's own executable with argv0 and the arguments. 0, or -1 with the
// reason in *error.
int StartWorker(const std::string& argv0, const std::vector<std::string>& args, Worker* out,
                std::string* error);
// Returns once a worker's output has bytes or has ended, or after timeoutMs.
void WaitForWorkerOutput(const std::vector<Worker>& workers, int timeoutMs);
// What the worker wrote, without waiting: a count > 0, 0 when nothing has come, -1 once its
// output has ended.
int ReadWorkerOutput(Worker& worker, char* buffer, int capacity);
// Writes bytes to the worker's standard input; a worker that is gone is passed over.
void SendToWorker(Worker& worker, const char* bytes, int count);
// Closes the pipes and waits for the worker's end, at most timeoutMs (then it is killed):
// its exit code, or -1 when it had to be killed or a signal ended it.
int FinishWorker(Worker& worker, int timeoutMs);
