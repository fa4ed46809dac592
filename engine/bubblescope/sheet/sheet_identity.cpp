#include "bubblescope/sheet/sheet_identity.h"

#include "bubblescope/forms/forms.h"
#include "identity/printed_layout.h"
#include "identity/qr_hard_reading.h"
#include "identity/qr_torn_corner.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace bubblescope {

namespace {

bool seenInColumn(const BubbleGrid& g, int col) {
    for (int r = 0; r < g.rows; ++r) {
        if (g.observed[static_cast<std::size_t>(r * g.cols + col)]) {
            return true;
        }
    }
    return false;
}

bool seenInRow(const BubbleGrid& g, int row) {
    for (int c = 0; c < g.cols; ++c) {
        if (g.observed[static_cast<std::size_t>(row * g.cols + c)]) {
            return true;
        }
    }
    return false;
}

float largestDiameter(const AnswerReading& reading) {
    float diameter = 0;
    for (const auto& g : reading.grids) {
        diameter = std::max(diameter, g.diameter);
    }
    return diameter;
}

const PaperLevel& paperLevelFor(PaperLevels& levels, const AnswerReading& reading) {
    return paperLevelFor(levels, largestDiameter(reading));
}

// Rows of a digit grid, of the Latin and of the Turkish alphabet: the grids whose columns are symbols.
bool identityShaped(const BubbleGrid& g) {
    return g.cols >= 2 && (g.rows == 10 || g.rows == 26 || g.rows == 29);
}

// Columns added past either edge of a found identity grid at most.
constexpr int kMaxEdgeColumns = 2;

std::vector<identity::GridReading> identityGridsWith(const cv::Mat& flatGrey, const AnswerReading& reading,
                                                     const PaperLevel& paper, const EngineOptions& options) {
    std::vector<identity::GridReading> out;
    for (const auto& g : reading.grids) {
        int c0 = 0, c1 = g.cols - 1, r0 = 0, r1 = g.rows - 1;
        if (g.observed.size() == g.centres.size()) {
            while (c0 < c1 && !seenInColumn(g, c0)) {
                ++c0;
            }
            while (c1 > c0 && !seenInColumn(g, c1)) {
                --c1;
            }
            while (r0 < r1 && !seenInRow(g, r0)) {
                ++r0;
            }
            while (r1 > r0 && !seenInRow(g, r1)) {
                --r1;
            }
        }
        const auto levelAt = [&](cv::Point2f centre) {
            return reading.scale.level(bubbleDarkness(flatGrey, paper, centre, g.diameter, options.marks));
        };
        // An identity grid's edge column holding a fill may not be found with the rest (its rings
        // faint at the paper's edge, a crumple): where the lattice, carried on by its own pitch, meets a
        // clear mark just past either edge, that column is read too rather than the mark dropped.
        const auto centreAt = [&](int r, int c) {
            if (c < 0) {
                return g.at(r, 0) + (g.at(r, 0) - g.at(r, 1)) * static_cast<float>(-c);
            }
            if (c >= g.cols) {
                return g.at(r, g.cols - 1) +
                       (g.at(r, g.cols - 1) - g.at(r, g.cols - 2)) * static_cast<float>(c - g.cols + 1);
            }
            return g.at(r, c);
        };
        const auto markedColumn = [&](int c) {
            const cv::Rect2f sheet(g.diameter, g.diameter, flatGrey.cols - 2 * g.diameter,
                                   flatGrey.rows - 2 * g.diameter);
            for (int r = r0; r <= r1; ++r) {
                const cv::Point2f at = centreAt(r, c);
                if (sheet.contains(at) && levelAt(at) >= options.marks.clearLevel) {
                    return true;
                }
            }
            return false;
        };
        if (identityShaped(g)) {
            for (int k = 0; k < kMaxEdgeColumns && c0 == -k && markedColumn(c0 - 1); ++k) {
                --c0;
            }
            for (int k = 0; k < kMaxEdgeColumns && c1 == g.cols - 1 + k && markedColumn(c1 + 1); ++k) {
                ++c1;
            }
        }
        std::vector<double> levels;
        std::vector<cv::Point2f> centres;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                centres.push_back(centreAt(r, c));
                levels.push_back(levelAt(centres.back()));
            }
        }
        cv::Rect2f box;
        if (!centres.empty()) {
            float x0 = centres[0].x, x1 = x0, y0 = centres[0].y, y1 = y0;
            for (const auto& p : centres) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            const float r = 0.5f * g.diameter;
            box = {x0 - r, y0 - r, x1 - x0 + 2 * r, y1 - y0 + 2 * r};
        }
        auto grid = identity::gridFromLevels(r1 - r0 + 1, c1 - c0 + 1, std::move(levels), box,
                                             options.marks.clearLevel, options.marks.partialLevel);
        grid.centres = std::move(centres);
        out.push_back(std::move(grid));
    }
    return out;
}

} // namespace

std::vector<identity::GridReading> identityGrids(const cv::Mat& flatGrey, const AnswerReading& reading,
                                                 const EngineOptions& options) {
    PaperLevels levels(flatGrey);
    return identityGrids(levels, reading, options);
}

std::vector<identity::GridReading> identityGrids(PaperLevels& levels, const AnswerReading& reading,
                                                 const EngineOptions& options) {
    return identityGridsWith(levels.grey(), reading, paperLevelFor(levels, reading), options);
}

namespace {

std::vector<identity::GridShape> shapesOf(const AnswerReading& reading) {
    std::vector<identity::GridShape> shapes;
    for (const auto& g : reading.grids) {
        shapes.push_back({g.rows, g.cols, g.bounds()});
    }
    return shapes;
}

std::vector<cv::Rect2f> answerBoxes(const AnswerReading& reading) {
    std::vector<cv::Rect2f> boxes;
    for (int b : reading.layout.blocks) {
        boxes.push_back(reading.grids[static_cast<std::size_t>(b)].bounds());
    }
    return boxes;
}

// A layout-free reading that flagged or missed a quarter of the exam's questions or more.
bool doubtfulReading(const AnswerReading& answers, int questionCount) {
    return 4 * static_cast<long>(answers.suspects.size()) >= questionCount;
}

// What is shared by every reading of one upright flat sheet on one of our forms.
struct OnForm {
    const cv::Mat& flat;
    const identity::PrintedForm& form;
    identity::QrCorners qr;
    const RingImage& rings;
    PaperLevels& levels; // of `flat`
    int questionCount = 0;
    int choiceCount = 0;
    const EngineOptions& options;
    std::vector<cv::Point2f> frame; // the photo's frame on the upright flat sheet, where the page runs past it
};

struct FormRead {
    AnswerReading answers;
    identity::IdentityReading identity;
    bool registered = false; // the answers were read at their printed places
};

using Search = std::function<const AnswerReading&()>;

identity::MarkThresholds thresholdsOf(const EngineOptions& options) {
    return {options.marks.clearLevel, options.marks.partialLevel};
}

// An identity grid at its placed centres, as the overlay outlines the grids it was read from.
BubbleGrid shownGrid(const identity::PrintedGrid& printed, const std::vector<cv::Point2f>& centres,
                     const PageMapping& page) {
    BubbleGrid grid;
    grid.rows = printed.rows;
    grid.cols = printed.cols;
    grid.centres = centres;
    grid.observed.assign(centres.size(), 1);
    grid.diameter =
        static_cast<float>(cv::norm(mapPoint(page, {printed.diameter, 0}) - mapPoint(page, {0, 0})));
    return grid;
}

// The answers and identity read at the form's printed places without the layout-free search: the page
// registered on the QR code's corners (else the form's marks), then on the marks; the answer blocks
// and identity grids laid on their printed rings. The search runs only for an identity grid whose
// rings are not seen (a 1-bit scan's drop-out rings): its place then rests on the registration, which
// the search's grids make exact. None when the answers do not register.
std::optional<FormRead> readAtPrintedPlaces(const OnForm& on, const Search& search) {
    // As the identity reading registers the page without grids to go on: on the QR code's corners,
    // else on the form's marks alone.
    auto registration = identity::registerPage(on.form, {}, {}, on.qr);
    if (!registration) {
        registration = marksRegistration(on.flat, on.form, on.qr);
    }
    if (!registration) {
        return std::nullopt;
    }
    const PageMapping page = pageOnMarks(on.flat, on.form, registration, on.qr);
    auto places = registerAnswers(on.rings, on.form, page, on.questionCount, BlockReach::near, on.frame);
    if (!places) { // a 1-bit scan's drop-out rings may be gone: the filled marks may still place them
        places = registerAnswersOnFills(on.flat, on.rings, on.form, page, on.questionCount);
    }
    if (!places) {
        return std::nullopt;
    }
    std::map<const identity::PrintedGrid*, std::optional<std::vector<cv::Point2f>>> placed;
    AnswerReading shown; // the grids besides the answers that the overlay outlines
    bool allPlaced = true;
    for (const auto& grid : on.form.grids) {
        auto at = placeGrid(on.rings, grid, page);
        allPlaced = allPlaced && at && at->size() == grid.centres.size();
        if (at) {
            shown.grids.push_back(shownGrid(grid, *at, page));
        }
        placed.emplace(&grid, std::move(at));
    }
    std::vector<identity::GridReading> foundGrids;
    identity::ClassifyInput found{nullptr, on.flat.size(), {}, {}};
    if (!allPlaced) {
        const AnswerReading& searched = search();
        shown = searched;
        foundGrids = identityGrids(on.levels, searched, on.options);
        found = {&foundGrids, on.flat.size(), answerBoxes(searched), {}};
    }
    const PaperLevel& paper = on.levels.forDiameter(places->ringDiameter);
    auto printed = readPrintedAnswers(on.flat, paper, shown, on.form, *places, on.questionCount,
                                      on.choiceCount, on.options);
    if (!printed) {
        return std::nullopt;
    }
    const MarkScale scale = printed->scale;
    const identity::LevelAt levelAt = [&](cv::Point2f centre, float d) {
        return scale.level(bubbleDarkness(on.flat, paper, centre, d, on.options.marks));
    };
    const identity::GridPlacer placer = [&](const identity::PrintedGrid& grid, const identity::PageToSheet&) {
        const auto at = placed.find(&grid);
        return at != placed.end() ? at->second : std::nullopt;
    };
    FormRead out;
    out.identity = identity::readIdentityWithLayout(found, on.form, on.qr, levelAt, thresholdsOf(on.options),
                                                    nullptr, placer, registration);
    out.answers = std::move(*printed);
    out.registered = true;
    return out;
}

// The identity on the search's grids (which, with the QR code, register the page), then the answers at
// their printed places where they register there; else the search's own reading stands.
FormRead readOnSearchedGrids(const OnForm& on, AnswerReading searched) {
    FormRead out;
    const PaperLevel& paper = paperLevelFor(on.levels, searched);
    const std::vector<identity::GridReading> grids = identityGridsWith(on.flat, searched, paper, on.options);
    const identity::ClassifyInput found{&grids, on.flat.size(), answerBoxes(searched), {}};
    // The search's mark scale first; the one learnt on the answers at their printed places once they
    // are read (the search's is no scale at all where it found no answers).
    MarkScale scale = searched.scale;
    const identity::LevelAt levelAt = [&](cv::Point2f centre, float d) {
        return scale.level(bubbleDarkness(on.flat, paper, centre, d, on.options.marks));
    };
    // The page on the form's own marks, from the identity grids' registration (or the bare page where
    // nothing registered), computed once for the identity grids and the answers.
    std::optional<PageMapping> page;
    const auto pageFor = [&](const std::optional<identity::PageToSheet>& registration) {
        if (!page) {
            page = pageOnMarks(on.flat, on.form, registration, on.qr);
        }
        return *page;
    };
    std::map<const identity::PrintedGrid*, std::optional<std::vector<cv::Point2f>>> placed;
    const identity::GridPlacer placer = [&](const identity::PrintedGrid& grid,
                                            const identity::PageToSheet& toSheet) {
        auto [at, fresh] = placed.try_emplace(&grid);
        if (fresh) {
            at->second = placeGrid(on.rings, grid, pageFor(toSheet));
        }
        return at->second;
    };
    const identity::MarkThresholds thresholds = thresholdsOf(on.options);
    const auto onMarks = marksRegistration(on.flat, on.form, on.qr);
    std::optional<identity::PageToSheet> registration;
    out.identity = identity::readIdentityWithLayout(found, on.form, on.qr, levelAt, thresholds, &registration,
                                                    placer, onMarks);
    auto places =
        registerAnswers(on.rings, on.form, pageFor(registration), on.questionCount, BlockReach::near, on.frame);
    if (!places) {
        places = registerAnswersOnFills(on.flat, on.rings, on.form, pageFor(registration), on.questionCount);
    }
    if (!places && on.options.placeBlocksFarther) {
        places = placeAnswersFartherOff(on.flat, on.rings, on.form, pageFor(registration), on.questionCount);
    }
    auto printed = places ? readPrintedAnswers(on.flat, on.levels.forDiameter(places->ringDiameter), searched,
                                               on.form, *places, on.questionCount, on.choiceCount, on.options)
                          : std::nullopt;
    if (!printed) {
        out.answers = std::move(searched);
        return out;
    }
    out.answers = std::move(*printed);
    out.registered = true;
    if (out.answers.scale.hasMarks) {
        scale = out.answers.scale;
        out.identity = identity::readIdentityWithLayout(found, on.form, on.qr, levelAt, thresholds, nullptr,
                                                        placer, onMarks);
    }
    return out;
}

} // namespace

namespace {

// One flat sheet's read under way: its upright views (turned, with their ring images and paper
// levels, each made once) and the layout-free reading of the upright sheet, made when a step needs it.
struct SheetInProgress {
    SheetInProgress(FlatSheetWork& flatWork, int questions, int choices, const EngineOptions& opts)
        : work(flatWork), views(flatWork.views), questionCount(questions), choiceCount(choices), options(opts) {
        read.flat = views.flat();
    }

    // The layout-free reading of the upright sheet, made once per turn for every reading of this flat
    // sheet in the run.
    const AnswerReading& search() {
        if (!searched) {
            auto [at, fresh] = work.searched.try_emplace(read.turn);
            if (fresh) {
                at->second = readAnswers(views.levels(read.turn), questionCount, choiceCount, options);
            }
            read.answers = at->second;
            searched = true;
        }
        return read.answers;
    }

    void turnTo(identity::Turn turn) {
        if (turn != read.turn) {
            read.turn = turn;
            read.flat = views.upright(turn);
            searched = false;
        }
    }

    SheetRead read;
    FlatSheetWork& work;
    UprightViews& views;
    bool searched = false;
    int questionCount = 0;
    int choiceCount = 0;
    const EngineOptions& options;
};

struct QrFound {
    std::optional<identity::QrReading> onFlat; // read on the flat sheet, corners as it lies
    std::optional<std::string> text;           // the code's text, wherever it was read
};

// The QR code: on the flat sheet (with a finder pattern drawn back in where a torn corner took one);
// on a photo's (or a low-resolution 1-bit scan's), one last harder look in its corners (blur, JPEG blocks,
// a shadow or 1-bit modules a few pixels wide hide codes the first search does not read; an ordinary
// scan's code is read by it, and a scan without one is not slowed); else the text already read on
// this sheet; else on the decoded image (the paper was not found right), whose code still names the
// form but says nothing of the flat sheet.
const std::optional<identity::QrReading>& plainQrOnFlat(FlatSheetWork& work) {
    if (!work.plainQr) {
        const cv::Mat& flatGrey = work.views.flat();
        std::optional<identity::QrReading> found = identity::readQrCode(flatGrey);
        if (!found) { // a torn or cut corner took one finder pattern: it is drawn back in
            found = identity::readTornQrCode(flatGrey);
        }
        work.plainQr = std::move(found);
    }
    return *work.plainQr;
}

std::optional<identity::QrReading> qrOnFlatSheet(FlatSheetWork& work, bool photo) {
    std::optional<identity::QrReading> found = plainQrOnFlat(work);
    const cv::Mat& flatGrey = work.views.flat();
    if (!found && photo) {
        found = identity::readQrCodeHarder(flatGrey);
    } else if (!found && identity::qrLowResolution(flatGrey.size()) && identity::qrBilevelSheet(flatGrey)) {
        // A 1-bit scan is not out of focus: the discs of the finer grid are left out.
        identity::QrHardTuning scan;
        scan.finePixelsPerModule = 0;
        found = identity::readQrCodeHarder(flatGrey, scan);
    }
    return found;
}

QrFound findQrCode(FlatSheetWork& work, SheetReadCache& cache, const cv::Mat& source,
                   const std::optional<std::string>& knownQr, SheetRead& read) {
    QrFound found;
    const bool photo = !source.empty();
    auto [onFlat, fresh] = work.qr.try_emplace(photo);
    if (fresh) {
        onFlat->second = qrOnFlatSheet(work, photo);
    }
    found.onFlat = onFlat->second;
    if (found.onFlat) {
        found.text = found.onFlat->text;
    } else if (knownQr) {
        found.text = knownQr;
    } else if (photo) {
        if (const auto& onSource = cache.qrOnSource(source, [&] { return identity::readQrCode(source); })) {
            found.text = onSource->text;
            read.qrOnSource = onSource->corners;
        }
    }
    return found;
}

// The sheet turned upright: by the QR code's corners; else, for a code read only on the decoded image,
// the way our form's answers register (its own marks and rings say which way the flat sheet lies);
// else by the run of the grids the layout-free search finds.
void turnUpright(SheetInProgress& sheet, QrFound& qr, const std::optional<identity::PrintedForm>& form,
                 cv::Size flatSize) {
    if (qr.onFlat) {
        sheet.turnTo(identity::turnFromQrCorners(qr.onFlat->corners));
        for (auto& p : qr.onFlat->corners) {
            p = identity::uprightPoint(p, flatSize, sheet.read.turn);
        }
        sheet.read.qrOnFlat = qr.onFlat->corners;
    } else if (const auto turn =
                   form ? turnThatRegisters(sheet.views, *form, sheet.questionCount) : std::nullopt) {
        sheet.turnTo(*turn);
    } else {
        sheet.turnTo(identity::turnFromGrids(shapesOf(sheet.search()), flatSize, sheet.choiceCount)
                         .value_or(identity::Turn::none));
    }
}

// No code read anywhere (a smeared photo) and a search that found little: the sheet may be one of our
// forms printed for exactly this exam. A guess is kept only where its answers register on the printed
// rings, which a form of another layout does not pass; no QR text is reported for it.
void guessPlainForm(SheetInProgress& sheet, const QrFound& qr, const cv::Mat& source,
                    std::optional<identity::PrintedForm>& form) {
    if (!qr.text && !source.empty() && doubtfulReading(sheet.search(), sheet.questionCount)) {
        const auto reach = sheet.options.placeBlocksFarther ? BlockReach::farther : BlockReach::near;
        if (reach == BlockReach::near && sheet.work.noPlainFormNear) {
            return;
        }
        if (auto plain = plainFormThatRegisters(sheet.views, sheet.questionCount, sheet.choiceCount, reach,
                                                sheet.work.noPlainFormNear)) {
            sheet.turnTo(plain->second);
            form = std::move(plain->first);
        } else if (reach == BlockReach::near) {
            sheet.work.noPlainFormNear = true;
        }
    }
}

// The frame's outline on the flat sheet as cut, on the upright one (`upright` its size).
std::vector<cv::Point2f> frameOnUpright(const std::vector<cv::Point2f>& frame, cv::Size upright, identity::Turn turn) {
    const bool sideways = turn == identity::Turn::quarter || turn == identity::Turn::threeQuarters;
    const cv::Size cut = sideways ? cv::Size(upright.height, upright.width) : upright;
    std::vector<cv::Point2f> out;
    for (const cv::Point2f p : frame) {
        out.push_back(identity::uprightPoint(p, cut, turn));
    }
    return out;
}

// Our form read: where the search has run already, its grids register the page as well as they can;
// else the printed places come first (kept where the answers register) and the search only where they
// do not serve.
void readOnForm(SheetInProgress& sheet, const QrFound& qr, const identity::PrintedForm& form) {
    SheetRead& read = sheet.read;
    const OnForm on{read.flat,
                    form,
                    qr.onFlat ? identity::QrCorners(qr.onFlat->corners) : std::nullopt,
                    sheet.views.rings(read.turn, form.pageWidthMm),
                    sheet.views.levels(read.turn),
                    sheet.questionCount,
                    sheet.choiceCount,
                    sheet.options,
                    frameOnUpright(sheet.options.frameOnFlat, read.flat.size(), read.turn)};
    const Search search = [&]() -> const AnswerReading& { return sheet.search(); };
    std::optional<FormRead> onForm = sheet.searched ? std::nullopt : readAtPrintedPlaces(on, search);
    if (!onForm) {
        sheet.search();
        onForm = readOnSearchedGrids(on, std::move(read.answers));
    }
    read.answers = std::move(onForm->answers);
    read.identity = std::move(onForm->identity);
    read.answersRegistered = onForm->registered;
}

// Any other sheet: the layout-free reading, and the identity on its grids.
void readWithoutForm(SheetInProgress& sheet) {
    const AnswerReading& answers = sheet.search();
    const std::vector<identity::GridReading> grids =
        identityGrids(sheet.views.levels(sheet.read.turn), answers, sheet.options);
    sheet.read.identity = identity::readIdentity({&grids, sheet.read.flat.size(), answerBoxes(answers), {}});
}

} // namespace

namespace {
SheetRead readSheetOnce(FlatSheetWork& work, SheetReadCache& shared, const cv::Mat& source, int questionCount,
                        int choiceCount, const EngineOptions& options, const std::optional<std::string>& knownQr);
} // namespace

SheetRead readSheet(const cv::Mat& flatGrey, const cv::Mat& source, int questionCount, int choiceCount,
                    const EngineOptions& options, const std::optional<std::string>& knownQr,
                    SheetReadCache* cache) {
    SheetReadCache ownCache(questionCount, choiceCount);
    SheetReadCache& shared = cache && cache->servesExam(questionCount, choiceCount) ? *cache : ownCache;
    FlatSheetWork& work = shared.flat(flatGrey);
    // A flat sheet whose code the ordinary search reads is read the same whatever else is given: a
    // reading asked for again is the one made before.
    SheetReadingKey key{options.placeBlocksFarther, false, std::nullopt};
    if (!plainQrOnFlat(work)) {
        key.photo = !source.empty();
        key.knownQr = knownQr;
    }
    if (const auto made = work.readings.find(key); made != work.readings.end()) {
        return *made->second;
    }
    SheetRead read = readSheetOnce(work, shared, source, questionCount, choiceCount, options, knownQr);
    work.readings.emplace(key, std::make_shared<const SheetRead>(read));
    return read;
}

std::optional<UprightQr> qrOnFlatSheet(const cv::Mat& flatGrey, bool photo, SheetReadCache& cache) {
    FlatSheetWork& work = cache.flat(flatGrey);
    auto [onFlat, fresh] = work.qr.try_emplace(photo);
    if (fresh) {
        onFlat->second = qrOnFlatSheet(work, photo);
    }
    if (!onFlat->second) {
        return std::nullopt;
    }
    UprightQr out{onFlat->second->text, onFlat->second->corners, flatGrey.size()};
    const identity::Turn turn = identity::turnFromQrCorners(out.corners);
    for (auto& p : out.corners) {
        p = identity::uprightPoint(p, flatGrey.size(), turn);
    }
    if (turn == identity::Turn::quarter || turn == identity::Turn::threeQuarters) {
        out.flatSize = {flatGrey.rows, flatGrey.cols};
    }
    return out;
}

namespace {

SheetRead readSheetOnce(FlatSheetWork& work, SheetReadCache& shared, const cv::Mat& source, int questionCount,
                        int choiceCount, const EngineOptions& options, const std::optional<std::string>& knownQr) {
    const cv::Mat& flatGrey = work.views.flat();
    SheetInProgress sheet(work, questionCount, choiceCount, options);
    QrFound qr = findQrCode(sheet.work, shared, source, knownQr, sheet.read);
    auto form = qr.text ? identity::printedFormFromQr(*qr.text) : std::nullopt;
    turnUpright(sheet, qr, form, flatGrey.size());
    guessPlainForm(sheet, qr, source, form);
    if (form) {
        readOnForm(sheet, qr, *form);
    } else {
        readWithoutForm(sheet);
    }
    // Every answer in doubt: the grids were not found where the sheet has them (a page among other
    // papers, cut out wrong), and a booklet or number that seems to read there is no more certain.
    if (questionCount > 0 && sheet.read.answers.suspects.size() >= static_cast<std::size_t>(questionCount)) {
        identity::flagEveryMarkedField(sheet.read.identity);
    }
    if (qr.text && !qr.text->empty()) {
        sheet.read.identity.qrCode = *qr.text;
    }
    return std::move(sheet.read);
}

} // namespace

} // namespace bubblescope
