// Lines appended to a file that other processes append to as well (a record that several
// tools write at once). Each append opens the file (made when missing), locks it for
// exclusive use, writes at its end, hands the bytes to the disk and lets go; so two writers
// never interleave, a line is on disk before the append returns, and a file moved away or
// removed meanwhile is started afresh instead of written where nobody sees it.
#pragma once

#include <string>

// Appends text; header goes first when the file is empty (a CSV file's column line). The
// lock is waited for at most lockTimeoutMs. 0, or -1 with the system's reason in *error.
int AppendToSharedFile(const std::string& path, const std::string& header,
                       const std::string& text, int lockTimeoutMs, std::string* error);

// Opens (making it when missing) and locks the file as an append does, and reads its first
// line (empty for an empty file, without its line end), writing nothing: whether appends
// will work, before a run starts. 0, or -1 with the reason in *error.
int CheckSharedFile(const std::string& path, int lockTimeoutMs, std::string* firstLine,
                    std::string* error);
