#pragma once
// What one run learns of the images it reads, kept for its later readings of the same images: a sheet
// that did not read at once is read again on the same flat sheet (the last try, with blocks looked
// for farther off) and on other flat sheets cut from the same decoded image (each searched for a QR
// code the flat sheet does not show). Every entry is what the step would compute again from the same
// pixels: a reading from the cache is the reading without it, only sooner.

#include "bubblescope/forms/forms.h"
#include "bubblescope/marks/marks.h"
#include "identity/orientation.h"
#include "identity/qr_reading.h"

#include <functional>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <tuple>

namespace bubblescope {

struct SheetRead;

// What a reading of a flat sheet was asked for, as far as it makes a difference to the reading: the
// last try's reach, and (only where the flat sheet does not show its QR code to the ordinary search)
// whether the decoded image may be searched and the code's text already known. A run keeps the same
// tuning for all its readings otherwise.
struct SheetReadingKey {
    bool farther = false;
    bool photo = false;
    std::optional<std::string> knownQr;
    auto operator<=>(const SheetReadingKey&) const = default;
};

// One flat sheet's work: its upright views (turned images, ring images, paper levels), the QR search on
// it, its layout-free reading under each turn and the readings made of it.
struct FlatSheetWork {
    explicit FlatSheetWork(const cv::Mat& flat) : views(flat) {}
    UprightViews views;
    // The QR code the ordinary search (and the torn-corner look) finds on the flat sheet.
    std::optional<std::optional<identity::QrReading>> plainQr;
    // The QR code found on the flat sheet, by whether the harder look of a photo was allowed.
    std::map<bool, std::optional<identity::QrReading>> qr;
    std::map<SheetReadingKey, std::shared_ptr<const SheetRead>> readings;
    // None of our forms printed for this exam registered on it near their places.
    bool noPlainFormNear = false;
    // The layout-free reading under each turn. It depends on the pixels, the exam's counts and the
    // search's tuning, which a run keeps for all its readings (placeBlocksFarther, which alone
    // differs between them, is not looked at by the search).
    std::map<identity::Turn, AnswerReading> searched;
};

// The work of two flat sheets is kept: the first one asked for (the first paper's, read again on the
// last try and where a later place gives the same corners) and the latest (looked at for its QR code
// just before it is read). Every flat sheet's work holds several images of its size, so keeping them
// all would multiply a hard photo's memory for no reuse.
class SheetReadCache {
public:
    // A cache serves the readings of one exam's question and choice counts (every step depends on
    // them); a reading for others makes its own.
    SheetReadCache(int questionCount, int choiceCount) : questions_(questionCount), choices_(choiceCount) {}
    bool servesExam(int questionCount, int choiceCount) const {
        return questionCount == questions_ && choiceCount == choices_;
    }

    // The work on the flat sheet whose pixels are `flat`'s (the same buffer, not a copy of it). Valid
    // until the work of another flat sheet is asked for.
    FlatSheetWork& flat(const cv::Mat& flat);

    // The QR code searched on the decoded image `source` (the same buffer for every reading of a run).
    const std::optional<identity::QrReading>& qrOnSource(const cv::Mat& source,
                                                         const std::function<std::optional<identity::QrReading>()>& search);

private:
    using Key = std::tuple<const unsigned char*, int, int, std::size_t>;
    static Key keyOf(const cv::Mat& image);
    // Each entry keeps its image alive, so no other image can take its buffer's address meanwhile.
    std::map<Key, std::unique_ptr<FlatSheetWork>> flats_;
    std::optional<Key> first_;
    int questions_ = 0;
    int choices_ = 0;
    std::map<Key, std::pair<cv::Mat, std::optional<identity::QrReading>>> sources_;
};

} // namespace bubblescope
