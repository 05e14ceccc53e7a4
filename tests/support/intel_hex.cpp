/*
 * Reads a HEX file through devsim and turns a read error into a non-fatal test failure.
 */
#include "support/intel_hex.h"

#include <gtest/gtest.h>

devsim::HexBytes ReadIntelHex(const std::string& path) {
  devsim::HexBytes bytes;
  std::string error;
  if (devsim::ReadIntelHexFile(path, &bytes, &error)) return bytes;
  ADD_FAILURE() << error;
  return {};
}
