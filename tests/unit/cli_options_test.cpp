// The headless tool's options: what a worker of a several-port command is given makes it do
// what its parent was asked for.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

// Puts a program name in argv[0] and passes pointers into the strings' own buffers. The vector is
// taken by value, so those buffers live through the call. Each check here expects -1 from a good
// command line.
int Parse(std::vector<std::string> args, CliOptions* out) {
  args.insert(args.begin(), "tarvik-cli");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseCliOptions(static_cast<int>(argv.size()), argv.data(), out);
}

// For each parent command, the worker arguments plus one port are parsed back, and they must match
// the parent on every option a worker shares. The parent's json flag comes back as the worker's
// statusEvents.
TEST(WorkerArguments, GiveTheWorkerItsParentsOptions) {
  const std::vector<std::vector<std::string>> commands = {
      {"-p", "COM1,COM2", "--repeat", "--count", "3", "--wait=0.0000001", "--json"},
      {"-p", "COM1", "-p", "COM2", "--identify", "--wait", "--record", "b.csv", "--tag",
       "lot=L 17", "--tag", "operator=ana"},
      {"-p", "COM1,COM2", "--wait=2.5", "--record", "b.jsonl"},
  };
  for (const auto& command : commands) {
    CliOptions parent;
    ASSERT_EQ(Parse(command, &parent), -1);
    std::vector<std::string> args = WorkerArguments(parent);
    args.insert(args.end(), {"-p", "COM1"});
    CliOptions worker;
    ASSERT_EQ(Parse(args, &worker), -1) << command[2];
    EXPECT_TRUE(worker.worker);
    EXPECT_EQ(worker.repeat, parent.repeat);
    EXPECT_EQ(worker.count, parent.count);
    EXPECT_EQ(worker.wait, parent.wait);
    EXPECT_EQ(worker.waitSeconds, parent.waitSeconds);
    EXPECT_EQ(worker.identify, parent.identify);
    EXPECT_EQ(worker.record, parent.record);
    ASSERT_EQ(worker.tags.size(), parent.tags.size());
    for (size_t i = 0; i < parent.tags.size(); ++i) {
      EXPECT_EQ(worker.tags[i].key, parent.tags[i].key);
      EXPECT_EQ(worker.tags[i].value, parent.tags[i].value);
    }
    EXPECT_EQ(worker.statusEvents, parent.json);
  }
}

}  // namespace
