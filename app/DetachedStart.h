#pragma once
// Starting another program on its own (no child of this one, so it outlives
// the window and leaves no zombie), with its arguments handed over byte for
// byte: a file name need not be valid UTF-8, which a QString could not carry.
#include <string>
#include <vector>

// program is a path, or a name looked up on the PATH. False when it cannot
// be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);
