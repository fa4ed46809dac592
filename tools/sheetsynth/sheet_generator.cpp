/*
 * Turns a run seed, a capture kind and an index into a finished sheet, and stores it on disk.
 * Blank forms are rendered once beforehand; generateSheet then picks one, plans the marks, paints
 * them on a copy, captures that copy and describes the outcome in the truth JSON. Randomness comes
 * from streams forked off one seed per sheet, so the order of forks and draws is part of the
 * result. writeSheet alone touches the disk, and only there are pixels turned to suit the EXIF
 * tag.
 */
#include "sheet_generator.h"

#include "exif_orientation_tag.h"
#include "form_renderer.h"
#include "mark_painter.h"
#include "sheet_plan.h"
#include "truth_json.h"

#include <QImage>
#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {

std::vector<forms::FormDefinition> defaultFormDefinitions() {
    using forms::FormFamily;
    // Where sections are listed, their counts add up to the form's question count, as in 40 + 20 +
    // 40 + 20 = 120. Keep this when editing an entry.
    return {
        {"ktt-40", "11. Sınıf Fizik Yazılı", FormFamily::kttFiducial, 40, 5, {}},
        {"tyt-120",
         "TYT Deneme Sınavı",
         FormFamily::kttFiducial,
         120,
         5,
         {{"Türkçe", 40}, {"Sosyal Bilimler", 20}, {"Temel Matematik", 40}, {"Fen Bilimleri", 20}}},
        {"sek-40", "TYT / AYT Genel (SR-1800)", FormFamily::sekonicTiming, 40, 5, {}},
        {"ktt-t-30", "8. Sınıf Matematik Deneme", FormFamily::kttTiming, 30, 4, {}},
        {"ktt-t-80", "LGS Deneme", FormFamily::kttTiming, 80, 4, {{"Sayısal", 40}, {"Sözel", 40}}},
        {"sek-100",
         "AYT Deneme",
         FormFamily::sekonicTiming,
         100,
         5,
         {{"Edebiyat", 25}, {"Tarih", 25}, {"Matematik", 25}, {"Fizik", 25}}},
    };
}

BlankForm renderBlankForm(const forms::FormLayout& layout) {
    const QImage image = forms::renderFormImage(layout, kMasterDpi).convertToFormat(QImage::Format_RGB32);
    // Format_RGB32 is B, G, R, X in memory on little-endian machines: exactly OpenCV's BGRA.
    const cv::Mat bgra(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                       size_t(image.bytesPerLine()));
    // The Mat above only borrows the QImage's memory. cvtColor writes to pixels that form.page
    // owns, so the page outlives the image.
    BlankForm form{layout, {}};
    cv::cvtColor(bgra, form.page, cv::COLOR_BGRA2BGR);
    return form;
}

const std::vector<std::string>& conditionNamesOf(CaptureKind kind) {
    // Static because a reference is returned; a local vector would be gone by the time the caller
    // reads it.
    static const std::vector<std::string> none;
    return kind == CaptureKind::photoHard  ? hardPhotoConditionNames()
           : kind == CaptureKind::scanHard ? hardScanConditionNames()
                                           : none;
}

GeneratedSheet generateSheet(const std::vector<BlankForm>& forms, CaptureKind kind, std::uint64_t runSeed,
                             int index, const std::optional<ConditionSet>& conditions) {
    // Kind and index both feed the seed, so a single sheet can be made again without generating
    // those before it.
    Random rng(sheetSeed(runSeed, int(kind), index));
    // Separate streams per stage: a change in how photos are made leaves the marks as they were.
    Random pickRng = rng.fork(), planRng = rng.fork(), captureRng = rng.fork(), conditionRng = rng.fork();
    // The list must not be empty, as the modulo would divide by zero. Adding or removing forms
    // changes which one a given seed picks.
    const BlankForm& form = forms[pickRng.next() % forms.size()];
    const double pxPerMm = kMasterDpi / 25.4;
    const bool hard = kind == CaptureKind::photoHard || kind == CaptureKind::scanHard;
    // Ordinary kinds ignore any conditions passed in. For hard kinds a given set replaces the
    // draw, and conditionRng then stays untouched until the sheet underneath needs it.
    const ConditionSet chosen =
        !hard ? ConditionSet{} : conditions ? *conditions : pickConditions(conditionNamesOf(kind), conditionRng);

    // Now and then the exam uses only the first part of a long form.
    const int printed = form.layout.definition.questionCount;
    // -1 means the whole form is used. With 120 printed questions the exam has 30 to 90; forms
    // under 60 are never cut and make no draw here.
    const int exam =
        printed >= 60 && pickRng.chance(0.15) ? pickRng.integer(printed / 4, printed * 3 / 4) : -1;
    MarkRates rates;
    // Settled before planning, because a two-level capture cannot keep pale marks and planSheet
    // has to avoid them.
    rates.bilevelCapture = (kind == CaptureKind::scan && pickRng.chance(0.2)) ||
                           (kind == CaptureKind::scanHard && chosen.has("dropout"));
    const SheetPlan plan = planSheet(form.layout, planRng, rates, exam);
    GeneratedSheet sheet;
    // The blank form is shared by all sheets, and a cv::Mat copy would share its pixels, so the
    // marks go on a clone.
    cv::Mat page = form.page.clone();
    paintMarks(page, plan, pxPerMm);
    // Some phones store the photo sideways and let the EXIF tag turn it: 10 % of the photos.
    if ((kind == CaptureKind::photo || kind == CaptureKind::photoHard) && pickRng.chance(0.1))
        sheet.exifOrientation = pickRng.pick(std::vector<int>{3, 6, 8});
    Capture capture;
    if (kind == CaptureKind::scan)
        capture = makeScan(page, pxPerMm, captureRng, rates.bilevelCapture);
    else if (kind == CaptureKind::photo)
        capture = makePhoto(page, pxPerMm, captureRng);
    else if (kind == CaptureKind::scanHard)
        capture = makeHardScan(page, pxPerMm, captureRng, chosen);
    else {
        // Stays empty unless the condition asks for a sheet underneath.
        cv::Mat other;
        if (chosen.has("sheetsUnder")) {
            // Another pupil's answers on the same form, from the same pile.
            Random otherRng = conditionRng.fork();
            // Planned with the same rates and exam length, but from its own stream, so it does not
            // disturb the draws for the main sheet.
            other = form.page.clone();
            paintMarks(other, planSheet(form.layout, otherRng, rates, exam), pxPerMm);
        }
        capture = makeHardPhoto(page, pxPerMm, captureRng, chosen, other);
    }

    // The index is padded to five digits, so 7 becomes 00007. A nonzero JPEG quality decides the
    // extension, and writeSheet relies on the same value.
    char name[64];
    std::snprintf(name, sizeof name, "%s_%05d.%s", captureKindName(kind), index,
                  capture.jpegQuality ? "jpg" : "png");
    sheet.imageName = name;
    sheet.jpegQuality = capture.jpegQuality;
    sheet.bilevel = capture.bilevel;
    // Must be added before truthJson runs, or the truth would lack the orientation.
    capture.conditions["exifOrientation"] = sheet.exifOrientation;
    sheet.truth = truthJson({sheet.imageName, kind, runSeed, index, &form.layout, &plan, &capture});
    // Moved only now: truthJson was handed a pointer to the capture and has to see it whole.
    sheet.image = std::move(capture.image);
    sheet.mesh = std::move(capture.mesh);
    return sheet;
}

// The truth file is written only once the image has succeeded, so a failed image gets no new truth
// beside it. The error pointer may be null.
bool writeSheet(const GeneratedSheet& sheet, const std::string& outDir, std::string* error) {
    const std::string imagePath = outDir + "/" + sheet.imageName;
    std::vector<int> params;
    if (sheet.jpegQuality)
        params = {cv::IMWRITE_JPEG_QUALITY, sheet.jpegQuality};
    else if (sheet.bilevel)
        params = {cv::IMWRITE_PNG_BILEVEL, 1};
    bool ok = false;
    try {
        // Orientation 1 needs no tag, and the tag goes into JPEG bytes, so the image is encoded in
        // memory, tagged and then written. sheet.image itself stays upright.
        if (sheet.exifOrientation != 1 && sheet.jpegQuality) {
            std::vector<std::uint8_t> bytes;
            ok = cv::imencode(".jpg", storedForOrientation(sheet.image, sheet.exifOrientation), bytes,
                              params) &&
                 insertExifOrientation(bytes, sheet.exifOrientation);
            std::ofstream file(imagePath, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            ok = ok && file.good();
        } else {
            ok = cv::imwrite(imagePath, sheet.image, params);
        }
    } catch (const cv::Exception&) {
        // OpenCV can throw as well as return false, for instance for an unknown format; both end
        // in the same error message.
        ok = false;
    }
    if (!ok) {
        if (error)
            *error = "Görüntü yazılamadı: " + imagePath;
        return false;
    }
    // Image and truth share the base name: x_00007.jpg goes with x_00007.truth.json.
    const std::string base = sheet.imageName.substr(0, sheet.imageName.rfind('.'));
    const std::string truthPath = outDir + "/" + base + ".truth.json";
    std::ofstream truth(truthPath, std::ios::binary);
    truth << sheet.truth.dump(2) << "\n";
    if (!truth.good()) {
        if (error)
            *error = "Doğruluk dosyası yazılamadı: " + truthPath;
        return false;
    }
    return true;
}

} // namespace sheetsynth
