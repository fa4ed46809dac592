#pragma once
// The identity of one sheet: every identity grid classified and decoded, the T.C. number checked,
// and the result written into the engine's output object.

#include "identity/grid_classification.h"
#include "identity/identity_field.h"

#include <optional>
#include <string>
#include <vector>

namespace bubblescope::identity {

struct IdentityReading {
    std::vector<IdentityField> fields; // number, name grid(s), booklet, T.C. number, in that order
    std::vector<int> fieldGrids;       // the grid each field was read from
    std::optional<std::string> studentNumber;
    std::optional<std::string> studentName; // the name grids' values joined by a space
    std::optional<std::string> booklet;
    std::optional<std::string> tcKimlikNo;
    // Whether the T.C. number read holds its check digits (11 digits, the first not 0, the 10th and
    // 11th as the rule computes them); set wherever a T.C. grid carries a mark.
    std::optional<bool> tcKimlikValid;
    std::optional<std::string> qrCode;
};

// Decodes one grid as the role says (the T.C. check included).
IdentityField decodeGrid(const GridReading& grid, const GridRole& role);

// Decodes the given roles (fields in kind order, grids of one kind in the given order).
IdentityReading readRoles(const std::vector<GridReading>& grids, std::vector<GridRole> roles);

// Classifies and decodes. Top-level values are set only where a field was read and is not empty;
// qrCode is left for the caller (see qr_reading.h).
IdentityReading readIdentity(const ClassifyInput& input);

// Every field that carries a mark flagged in every column: for a sheet read so badly (every answer
// in doubt) that whatever its identity grids seem to say cannot be passed as read.
void flagEveryMarkedField(IdentityReading& reading);

// Adds "studentNumber", "studentName", "booklet", "tcKimlikNo", "tcKimlikValid" (true or false),
// "qrCode" (each only when set) and
// "detectedFields" (only when there are fields), in that order, to the engine's output object.
void writeIdentityKeys(Json& out, const IdentityReading& reading);

} // namespace bubblescope::identity
