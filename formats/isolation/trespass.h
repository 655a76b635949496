#pragma once

#include "formats/isolation/decodeprotocol.h"

#include <QByteArray>

namespace Cellwright::Isolation {

// Whether this build's decoder obeys a request's trespass: only builds made
// with the tests (CELLWRIGHT_CONFINEMENT_PROBES) do.
bool trespassesAllowed();

// In the decoder process: tries what `what` names with a real system call
// (open a file, make a network socket, run a program, start a process).
// A confined decoder never returns from it; does nothing for None or in
// builds without the probes.
void trespass(Trespass what);

// The trespass that the tests ask every decode request to carry, through
// CELLWRIGHT_DECODER_TRESPASS (open-file, socket, execute or fork): None in
// builds without the probes and when it is not set.
Trespass requestedTrespass();

} // namespace Cellwright::Isolation
