// velumo-benchengine: the engine's accuracy on generated and real sheets, and its speed beside
// plain decoding. Prints one Markdown table per set and an overview.

#include "engine_runner.h"
#include "expected_sets.h"
#include "template_sets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

// The name heads the set's summary and marks its lines in the details file.
struct NamedSet {
    std::string name;
    std::vector<bench::ExpectedSheet> sheets;
};

// Progress goes to stderr so that the Markdown tables on stdout can be redirected on their own.
void say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// A file that cannot be opened gives the hash of no data rather than an error.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (f.open(QIODevice::ReadOnly))
        hash.addData(&f);
    return hash.result().toHex();
}

// Generates <corpus>/<kind>-seed<S>-n<N> once. A finished corpus carries a stamp with the hash of
// the generator that made it, so a rebuilt synthesiser regenerates instead of reusing stale sheets.
// `conditions` (hard kinds only): every sheet made with exactly these, named in the folder.
QString ensureCorpus(const QString& sheetsynth, const QString& corpus, const QString& kind, int count,
                     qulonglong seed, const QString& conditions = {}) {
    // Everything that shapes the corpus is in the folder name, so different requests do not
    // overwrite each other: "photo-hard-seed1-n50-bend-motionBlur" for 50 hard photos with two
    // conditions.
    QString name = QString("%1-seed%2-n%3").arg(kind).arg(seed).arg(count);
    if (!conditions.isEmpty())
        name += "-" + QString(conditions).replace(',', '-');
    const QString dir = QDir(corpus).filePath(name);
    const QString stamp = dir + "/.complete";
    const QByteArray generator = fileHash(sheetsynth);
    QFile old(stamp);
    // trimmed() takes off the newline written after the hash; without it no stamp would ever
    // match.
    if (old.open(QIODevice::ReadOnly) && old.readAll().trimmed() == generator)
        return dir;
    say("generating " + std::to_string(count) + " " + kind.toStdString() + " sheets into " +
        dir.toStdString());
    // Clears the whole folder, so that sheets of an older generator or of a run that broke off are
    // not picked up with the new ones.
    QDir(dir).removeRecursively();
    QProcess synth;
    synth.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args = {"--out", dir, "--count", QString::number(count), "--seed", QString::number(seed),
                        "--kind", kind};
    if (!conditions.isEmpty())
        args << "--conditions" << conditions;
    synth.start(sheetsynth, args);
    // No time limit, since a large corpus can take long. A generator that does not start or exits
    // with an error gives an empty path, which main reports as a failed corpus.
    if (!synth.waitForFinished(-1) || synth.exitCode() != 0)
        return {};
    // The stamp comes last, after success, so an interrupted run leaves a folder without one and
    // is generated again. If the stamp itself cannot be written, the sheets are still used this
    // time.
    QFile f(stamp);
    if (f.open(QIODevice::WriteOnly))
        f.write(generator + "\n");
    return dir;
}

// One JSON line per sheet, for finding what limits the remaining errors.
void writeDetails(QFile* details, const std::string& set, const bench::ExpectedSheet& sheet,
                  const bench::EngineRun& run, const bench::SheetScore& score) {
    // A null file means that --details was not given.
    if (!details)
        return;
    // Questions are counted from 0 inside the program and from 1 in the output: 0 and 9 are
    // written as 1 and 10.
    auto oneBased = [](const std::vector<int>& v) {
        std::vector<int> out;
        for (int q : v)
            out.push_back(q + 1);
        return out;
    };
    // Identity fields the sheet knows and the engine read otherwise: what was expected, what was read.
    nlohmann::ordered_json identity = nlohmann::ordered_json::object();
    // Adds an [expected, read] pair only when the exact score is 0 and the sheet knows the field.
    // A known blank and a value not read both show as "".
    const auto compare = [&](const char* name, int exact,
                             const std::optional<std::optional<std::string>>& want,
                             const std::optional<std::string>& got) {
        if (exact != 0 || !want)
            return;
        identity[name] = {want->value_or(""), got.value_or("")};
    };
    const auto& truth = sheet.identity;
    const auto& read = run.reading;
    compare("studentNumber", score.studentNumber, truth.studentNumber, read.studentNumber);
    compare("studentName", score.studentName, truth.studentName, read.studentName);
    compare("booklet", score.booklet, truth.booklet, read.booklet);
    compare("tcKimlikNo", score.tcKimlikNo, truth.tcKimlikNo, read.tcKimlikNo);
    compare("qrCode", score.qrCode, truth.qrCode, read.qrCode);
    // Identity fields not plainly correct: how they came out, what the sheet says, what was read.
    static const char* outcomes[] = {"unknown", "correct", "rightButFlagged", "flagged", "notRead",
                                     "wrongNotFlagged"};
    // Both arrays follow the order of IdentityPart, because the loop below uses one index for the
    // score, the wanted value, the read value and the name. A new part must take the same place in
    // each.
    const std::optional<std::optional<std::string>>* wants[bench::identityPartCount] = {
        &truth.qrCode, &truth.studentNumber, &truth.studentName, &truth.booklet, &truth.tcKimlikNo};
    const std::optional<std::string>* gots[bench::identityPartCount] = {
        &read.qrCode, &read.studentNumber, &read.studentName, &read.booklet, &read.tcKimlikNo};
    nlohmann::ordered_json outcome = nlohmann::ordered_json::object();
    for (int i = 0; i < bench::identityPartCount; ++i) {
        const auto o = score.identity[size_t(i)];
        // `outcomes` is indexed by the enum's value, so its texts must keep the order of
        // IdentityOutcome. The wanted value is unwrapped twice: first an unknown field becomes
        // none, then none becomes "".
        if (o != bench::IdentityOutcome::unknown && o != bench::IdentityOutcome::correct)
            outcome[bench::identityPartName(bench::IdentityPart(i))] = {
                outcomes[int(o)], wants[i]->value_or(std::nullopt).value_or(""), gots[i]->value_or("")};
    }
    const nlohmann::ordered_json line = {{"set", set},
                                         {"image", sheet.imagePath},
                                         {"conditions", sheet.conditions},
                                         {"engineOk", run.reading.ok},
                                         {"message", run.reading.message},
                                         {"wrongNotFlagged", oneBased(score.wrongQuestions)},
                                         {"notCorrect", oneBased(score.notCorrect)},
                                         {"identityNotExact", identity},
                                         {"identityOutcome", outcome},
                                         {"readMs", run.wallMs}};
    // dump() without an indent stays on one line and escapes line breaks inside strings, which
    // keeps the file at one sheet per line.
    const std::string text = line.dump() + "\n";
    details->write(text.data(), qint64(text.size()));
}

// Works in two passes: first accuracy, with up to `jobs` engine runs at once, then timing, one
// sheet at a time, once the workers have ended and no longer compete for the processor. Engine
// results from the second pass count for time only, not for the score.
bench::SetSummary runSet(const NamedSet& set, const QString& engine, const QString& decoder, int jobs,
                         int timingSample, QFile* details) {
    bench::SetSummary summary;
    summary.name = set.name;
    const int n = int(set.sheets.size());
    // Sized before the threads start, so each worker writes to its own element and needs no lock.
    std::vector<bench::EngineRun> runs(n);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    // No more workers than sheets: 16 jobs and 3 sheets start 3. An empty set still starts one,
    // which finds nothing to do.
    for (int t = 0; t < std::min(jobs, std::max(1, n)); ++t)
        workers.emplace_back([&] {
            // The atomic counter hands each index to one worker, and a slow sheet holds up only
            // the worker that has it.
            for (int i = next++; i < n; i = next++)
                runs[i] = bench::runEngine(engine, set.sheets[i], -1);
        });
    // The results may be read only after every worker has ended; the threads also hold references
    // to this function's variables.
    for (auto& w : workers)
        w.join();
    // Scored on one thread in sheet order, so the summary and the details file need no lock and do
    // not depend on which engine run finished first.
    for (int i = 0; i < n; ++i) {
        const auto score = bench::scoreSheet(set.sheets[i], runs[i].reading);
        writeDetails(details, set.name, set.sheets[i], runs[i], score);
        summary.add(score,
                    QFileInfo(QString::fromStdString(set.sheets[i].imagePath)).fileName().toStdString(),
                    runs[i].reading.message, set.sheets[i].conditions);
    }

    // Timing: an evenly spread sample, one sheet at a time, engine and decoder on the same core.
    const int sample = std::min(n, timingSample);
    // Skips timing for an empty set or a sample of 0, and so keeps the division by `sample` below
    // valid.
    if (sample > 0) {
        // Takes the last core; a thread count of 1 or less gives core 0.
        const int cpu = std::max(0, QThread::idealThreadCount() - 1);
        // A thread of its own carries the pinning and ends with it, so the main thread is not tied
        // to that core when it starts the next set.
        std::thread timing([&] {
            bench::pinThisThread(cpu);
            for (int k = 0; k < sample; ++k) {
                // Spreads the sample over the set: 30 out of 500 takes sheets 0, 16, 33 and so on
                // up to 483. The product is formed in size_t so that it does not overflow int.
                const auto& sheet = set.sheets[size_t(k) * n / sample];
                // The first decode warms the file cache: both sides read the file from memory.
                bench::decodeProcessMs(decoder, sheet.imagePath, cpu);
                const auto run = bench::runEngine(engine, sheet, cpu);
                const double decode = bench::decodeProcessMs(decoder, sheet.imagePath, cpu);
                // Both times are kept or neither, so the two lists stay equally long and the same
                // position means the same sheet. A failed read or a negative decode time drops the
                // sheet from the timing.
                if (run.reading.ok && decode >= 0) {
                    summary.readMs.push_back(run.wallMs);
                    summary.decodeMs.push_back(decode);
                }
            }
        });
        timing.join();
    }
    return summary;
}

} // namespace

// Checks the programs first, then gathers all sets, and only then lists or measures them, so a bad
// argument ends the run before any engine work. Exit code 3 means that the engine or decoder
// cannot be run, 2 that arguments, sheets or the details file are unusable, and 0 that the work
// was done, whatever the accuracy.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription("Velumo engine benchmark");
    cli.addHelpOption();
    cli.addOptions({
        {"engine", "The engine program to measure.", "PATH"},
        {"decoder", "The bare decoder timed beside it (default: bin/bench/bubblescope_decode_only of the "
                    "engine's build).", "PATH"},
        {"sheetsynth", "velumo-sheetsynth, to generate the corpus.", "PATH"},
        {"corpus", "Folder for the generated corpus (kept and reused per seed).", "DIR"},
        {"scans", "Generated scans.", "N", "500"},
        {"photos", "Generated photos.", "N", "500"},
        {"hard-photos", "Generated hard photos (bent, blurred, tilted, small, cluttered...), reported by "
                        "condition.", "N", "0"},
        {"hard-scans", "Generated hard scans (crumpled, drop-out, torn, stained, low resolution).", "N", "0"},
        {"hard-conditions", "Make every hard sheet with exactly these conditions (e.g. bend,motionBlur) "
                            "instead of drawing them per sheet.", "LIST"},
        {"seed", "Corpus seed.", "S", "1"},
        {"generated", "A folder of sheets with truth files to use as a set (repeatable).", "DIR"},
        {"real", "The real-sheets folder (open-mcr, omrchecker).", "DIR"},
        {"with-template", "With --real: also read the OMRChecker sets with their own template.json "
                          "(--layout), one set per expected CSV."},
        {"jobs", "Engine processes at a time for the accuracy pass.", "N", "0"},
        {"timing-sample", "Sheets per set timed one at a time on one core.", "N", "30"},
        {"details", "Write one JSON line per sheet (its wrong and not-correct questions) to FILE.", "FILE"},
        {"list-sheets", "Print each sheet of the sets (image, questions, choices; tab-separated) and stop: "
                        "what another tool runs the engine on with the benchmark's own arguments."},
    });
    // Ends the program by itself on --help or an unknown option.
    cli.process(app);
    const QString engine = cli.value("engine");
    if (engine.isEmpty() || !QFileInfo(engine).isExecutable()) {
        std::fprintf(stderr, "velumo-benchengine: engine not found or not executable: %s\n",
                     qPrintable(engine));
        return 3;
    }
    // The default 0, like text that is not a number, means one job per processor thread.
    int jobs = cli.value("jobs").toInt();
    if (jobs <= 0)
        jobs = QThread::idealThreadCount();
    const int timingSample = std::max(0, cli.value("timing-sample").toInt());
    // The engine lives in bin/engine/bubblescope/ of its build, the bare decoder in bin/bench/.
    const QString decoder =
        cli.isSet("decoder") ? cli.value("decoder")
                             : QFileInfo(engine).absoluteDir().filePath("../../bench/bubblescope_decode_only");
    // The decoder serves the timing pass alone, so --timing-sample 0 lets the benchmark run
    // without it.
    if (timingSample > 0 && !QFileInfo(decoder).isExecutable()) {
        std::fprintf(stderr, "velumo-benchengine: decoder not found or not executable: %s\n",
                     qPrintable(decoder));
        return 3;
    }
    std::string error;

    std::vector<NamedSet> sets;
    // A folder named by the user must hold sheets, so an empty one ends the run, whereas a missing
    // real set further down is only noted.
    for (const auto& dir : cli.values("generated")) {
        auto sheets = bench::generatedSet(dir.toStdString(), &error);
        if (sheets.empty()) {
            std::fprintf(stderr, "velumo-benchengine: no sheets in %s %s\n", qPrintable(dir), error.c_str());
            return 2;
        }
        sets.push_back({"generated " + QFileInfo(dir).fileName().toStdString(), std::move(sheets)});
    }
    // The list names the corpus folder (which is cleared before it is generated): names only.
    static const QRegularExpression conditionList("^[A-Za-z]+(,[A-Za-z]+)*$");
    // "bend,motionBlur" passes, while "bend," or a name with a slash or dot does not. This has to
    // come before ensureCorpus, which removes the folder it names.
    if (cli.isSet("hard-conditions") && !conditionList.match(cli.value("hard-conditions")).hasMatch()) {
        std::fprintf(stderr, "velumo-benchengine: --hard-conditions takes names separated by commas: %s\n",
                     qPrintable(cli.value("hard-conditions")));
        return 2;
    }
    if (cli.isSet("sheetsynth")) {
        const QString corpus =
            cli.isSet("corpus") ? cli.value("corpus") : QDir::current().filePath("bench-corpus");
        const qulonglong seed = cli.value("seed").toULongLong();
        // Each entry holds the generator's kind, the option with its count, and the heading for
        // the table. The kind also goes into the folder name, so renaming one leaves its existing
        // corpus unused.
        for (const auto& [kind, option, label] : {std::tuple{"scan", "scans", "generated scans"},
                                                  std::tuple{"photo", "photos", "generated photos"},
                                                  std::tuple{"photo-hard", "hard-photos", "generated hard photos"},
                                                  std::tuple{"scan-hard", "hard-scans", "generated hard scans"}}) {
            const int count = cli.value(option).toInt();
            // A count of 0 leaves the kind out, which is the default for the two hard ones.
            if (count <= 0)
                continue;
            // Plain kinds get no conditions even when the option is set, so their folder names and
            // their finished corpora stay the same.
            const bool hard = QString(kind).endsWith("-hard");
            const QString conditions = hard ? cli.value("hard-conditions") : QString();
            const QString dir = ensureCorpus(cli.value("sheetsynth"), corpus, kind, count, seed, conditions);
            // An empty path means that generation failed; the folder is then not searched, and
            // both kinds of failure end in the message below.
            auto sheets = dir.isEmpty() ? std::vector<bench::ExpectedSheet>{}
                                        : bench::generatedSet(dir.toStdString(), &error);
            if (sheets.empty()) {
                std::fprintf(stderr, "velumo-benchengine: corpus generation failed (%s)\n", error.c_str());
                return 2;
            }
            sets.push_back({std::string(label) + " (seed " + std::to_string(seed) +
                                (conditions.isEmpty() ? "" : ", " + conditions.toStdString()) + ")",
                            std::move(sheets)});
        }
    }
    if (cli.isSet("real")) {
        const std::string real = cli.value("real").toStdString();
        // Real sheets are optional: without them the run goes on with the other sets and fails
        // only if there are none.
        if (!QFileInfo::exists(cli.value("real"))) {
            say("note: real sheets not found at " + real + " — skipped");
        } else {
            // Every open-mcr set here is the 75-question sheet (the low-resolution page too).
            const std::vector<std::tuple<std::string, int>> openMcr = {
                {"75q-core-2", 75}, {"rotation", 75}, {"low-resolution", 75}};
            for (const auto& [name, questions] : openMcr) {
                auto sheets = bench::openMcrSet(real + "/open-mcr/" + name, questions, 5, &error);
                if (sheets.empty())
                    say("note: open-mcr/" + name + " has no expected results — skipped");
                else
                    sets.push_back({"open-mcr " + name, std::move(sheets)});
            }
            auto omr = bench::omrCheckerSet(real + "/omrchecker", &error);
            if (omr.empty())
                say("note: omrchecker has no scorable sheets — skipped");
            else
                sets.push_back({"omrchecker", std::move(omr)});
            // The returned vector lives until the loop ends, and the non-const reference lets its
            // sheets be moved out instead of copied.
            if (cli.isSet("with-template"))
                for (auto& set : bench::omrCheckerTemplateSets(real + "/omrchecker", &error))
                    sets.push_back({"omrchecker+template " + set.name, std::move(set.sheets)});
        }
    }
    if (sets.empty()) {
        std::fprintf(stderr,
                     "velumo-benchengine: nothing to measure (give --sheetsynth, --generated or --real)\n");
        return 2;
    }

    // Stops before the details file is opened, so listing the sheets does not empty an earlier
    // one.
    if (cli.isSet("list-sheets")) {
        for (const auto& set : sets)
            for (const auto& sheet : set.sheets)
                std::printf("%s\t%d\t%d\n", sheet.imagePath.c_str(), sheet.questions, sheet.choices);
        return 0;
    }

    QFile details(cli.value("details"));
    // Truncating makes the file describe this run alone. Without the option it stays closed, and
    // runSet is handed a null pointer.
    if (cli.isSet("details") && !details.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "velumo-benchengine: cannot write %s\n", qPrintable(cli.value("details")));
        return 2;
    }
    std::vector<bench::SetSummary> results;
    for (const auto& set : sets) {
        say("running " + set.name + " (" + std::to_string(set.sheets.size()) + " sheets)");
        results.push_back(
            runSet(set, engine, decoder, jobs, timingSample, details.isOpen() ? &details : nullptr));
        // Each table is printed and flushed as soon as its set is done, so a long run shows its
        // progress and one that is stopped keeps the finished tables.
        std::printf("%s", bench::formatSet(results.back()).c_str());
        std::fflush(stdout);
    }
    // Comes last because it needs the summaries of all sets.
    std::printf("\n### overview\n%s", bench::formatOverview(results).c_str());
    return 0;
}
