/*
 * Turns classified grids into one identity reading and writes it as JSON. readIdentity has the
 * grids classified and passes the roles to readRoles, which decodes each grid and collects both
 * the per-field details and the joined values. flagEveryMarkedField works on a finished reading,
 * so it has to run before writeIdentityKeys for its flags to reach the output.
 */
#include "identity/identity_reading.h"

#include "identity/grid_decoding.h"
#include "identity/identity_alphabets.h"
#include "identity/tc_kimlik.h"

#include <algorithm>

namespace bubblescope::identity {

IdentityField decodeGrid(const GridReading& grid, const GridRole& role) {
    switch (role.kind) {
    case IdentityKind::studentName:
        return decodeName(grid, role.alphabet == Alphabet::latin ? latinLetters() : turkishLetters());
    case IdentityKind::booklet:
        return decodeBooklet(grid);
    case IdentityKind::tcKimlikNo: {
        IdentityField field = decodeNumber(grid, IdentityKind::tcKimlikNo);
        applyTcKimlikCheck(field);
        return field;
    }
    case IdentityKind::studentNumber:
        break;
    }
    return decodeNumber(grid, IdentityKind::studentNumber);
}

namespace {

// An empty value leaves the slot as it was: the key stays out of the JSON, and a later blank grid
// of the same kind cannot erase an earlier grid's value.
void setIfNotEmpty(std::optional<std::string>& slot, const std::string& value) {
    if (!value.empty()) {
        slot = value;
    }
}

} // namespace

IdentityReading readRoles(const std::vector<GridReading>& grids, std::vector<GridRole> roles) {
    IdentityReading reading;
    // Kinds in their declared order (number, name, booklet, T.C.) for the review screen; grids of one
    // kind stay in reading order.
    std::stable_sort(roles.begin(), roles.end(), [](const GridRole& a, const GridRole& b) {
        return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    });
    std::string name;
    for (const auto& role : roles) {
        // The role's index is used unchecked, so it must lie within the grids; -1, the default of
        // GridRole, would read out of bounds.
        IdentityField field = decodeGrid(grids[static_cast<std::size_t>(role.grid)], role);
        switch (role.kind) {
        case IdentityKind::studentNumber:
            setIfNotEmpty(reading.studentNumber, field.value);
            break;
        case IdentityKind::studentName:
            // Blank name grids add no separator: "AYŞE", "" and "KAYA" join as "AYŞE KAYA".
            if (!field.value.empty()) {
                name += (name.empty() ? "" : " ") + field.value;
            }
            break;
        case IdentityKind::booklet:
            setIfNotEmpty(reading.booklet, field.value);
            break;
        case IdentityKind::tcKimlikNo:
            setIfNotEmpty(reading.tcKimlikNo, field.value);
            // Tests the marks, not the text: a number whose marked columns are all double-marked
            // has an empty value but still gets a verdict, while an untouched grid gets none.
            if (field.markedCount > 0) {
                reading.tcKimlikValid = tcKimlikValid(field.value);
            }
            break;
        }
        // The field is moved from here, so its value must be used before this line. Both lists
        // grow together, so fieldGrids[i] is the source grid of fields[i].
        reading.fields.push_back(std::move(field));
        reading.fieldGrids.push_back(role.grid);
    }
    setIfNotEmpty(reading.studentName, name);
    return reading;
}

IdentityReading readIdentity(const ClassifyInput& input) {
    if (input.grids == nullptr) {
        return {};
    }
    return readRoles(*input.grids, classifyGrids(input));
}

void flagEveryMarkedField(IdentityReading& reading) {
    for (auto& field : reading.fields) {
        if (field.markedCount > 0) {
            // Clearing first keeps the list ascending and free of repeats; 11 columns give 0 to
            // 10, blank ones included.
            field.suspectColumns.clear();
            for (int c = 0; c < field.columns; ++c) {
                field.suspectColumns.push_back(c);
            }
        }
    }
}

void writeIdentityKeys(Json& out, const IdentityReading& reading) {
    const std::pair<const char*, const std::optional<std::string>*> values[] = {
        {"studentNumber", &reading.studentNumber},
        {"studentName", &reading.studentName},
        {"booklet", &reading.booklet},
        {"tcKimlikNo", &reading.tcKimlikNo},
        {"qrCode", &reading.qrCode}};
    for (const auto& [key, value] : values) {
        if (*value) {
            out[key] = **value;
        }
        // Comparing addresses picks out the T.C. entry, and since the JSON keeps insertion order,
        // the verdict lands right after the number. It is written even when the number itself is
        // absent.
        if (value == &reading.tcKimlikNo && reading.tcKimlikValid) {
            out["tcKimlikValid"] = *reading.tcKimlikValid;
        }
    }
    if (!reading.fields.empty()) {
        Json fields = Json::array();
        for (const auto& field : reading.fields) {
            fields.push_back(fieldJson(field));
        }
        out["detectedFields"] = std::move(fields);
    }
}

} // namespace bubblescope::identity
