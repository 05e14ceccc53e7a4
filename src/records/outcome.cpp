/*
 * Maps how a programming run ended, or why a search found no device, to the OutcomeCode used as
 * exit code and as the record's code column.
 */
#include "records/outcome.h"

#include "protocol/search.h"

int OutcomeOfRun(RunEnd end) {
  switch (end) {
    case RunEnd::Programmed:
    case RunEnd::AlreadyWritten:
    case RunEnd::Checked: return OutcomeProgrammed;
    case RunEnd::Refused: return OutcomeRefused;
    case RunEnd::Failed: return OutcomeFailed;
    case RunEnd::Aborted: return OutcomeInterrupted;
    // None, and any value outside the enum, fall through to OutcomeFailed.
    case RunEnd::None: break;
  }
  return OutcomeFailed;
}

int OutcomeOfSearch(int16_t searchResult) {
  switch (searchResult) {
    case SearchPortUnusable: return OutcomePortUnusable;
    case SearchNoDevice: return OutcomeNoDevice;
    // Any other value, including SearchAborted, counts as interrupted.
    default: return OutcomeInterrupted;
  }
}
