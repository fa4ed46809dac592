// The benchmark program end to end: generated sheets, a stand-in engine, the printed tables.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a program to its end and returns its standard output as UTF-8 text, with the exit code
// handed back through the pointer. The environment is passed in, so a test can change how the
// started program behaves without touching its own process.
QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int* exitCode) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // The wait is in milliseconds, so a run gets up to four minutes.
    p.waitForFinished(240000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The table row that starts with `start`, or an empty text.
QString lineStartingWith(const QString& text, const QString& start) {
    // The first matching line wins and the prefix must sit at the very start of the line, so a
    // prefix that includes the opening "| " finds table rows and not prose.
    for (const auto& line : text.split('\n'))
        if (line.startsWith(start))
            return line;
    return {};
}

} // namespace

TEST(BenchEngineProgram, ScoresAStandInEngineOverGeneratedSheets) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform draws without a display, so the sheets can be rendered on a machine
    // that has no screen.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    int code = 0;
    // Both kinds go into one folder, so their numbering must not overlap: scans start at 0 and
    // photos at 2, two of each, which gives sheets 0 to 3.
    for (const char* kind : {"scan", "photo"}) {
        run(VELUMO_SHEETSYNTH,
            {"--out", dir.filePath("set"), "--count", "2", "--first", kind[0] == 's' ? "0" : "2", "--seed",
             "5", "--kind", kind, "--questions", "30", "--threads", "2"},
            env, &code);
        ASSERT_EQ(code, 0);
    }
    // Two hard photos, one bent and one blurred and tilted: the tables add a row per condition.
    for (const auto& [first, conditions] : {std::pair{"4", "bend"}, std::pair{"5", "motionBlur,strongTilt"}}) {
        run(VELUMO_SHEETSYNTH,
            {"--out", dir.filePath("hard"), "--count", "1", "--first", first, "--seed", "5", "--kind", "photo-hard",
             "--conditions", conditions, "--questions", "30", "--threads", "1"},
            env, &code);
        ASSERT_EQ(code, 0);
    }
    // The same arguments serve the honest and the blank run below, so a difference in the tables
    // comes from the engine's mode alone. The two folders are passed as two sets and scored apart.
    const QStringList args = {"--engine",        TRUTH_ECHO_ENGINE,
                              "--decoder",       DECODE_ONLY,
                              "--generated",     dir.filePath("set"),
                              "--generated",     dir.filePath("hard"),
                              "--timing-sample", "2",
                              "--jobs",          "2",
                              "--details",       dir.filePath("details.jsonl")};
    const QString honest = run(VELUMO_BENCHENGINE, args, env, &code);
    ASSERT_EQ(code, 0) << honest.toStdString();
    // The ordinary set holds 2 scans and 2 photos. At 30 questions a sheet that makes the 120
    // answers checked next.
    EXPECT_TRUE(honest.contains("| sheets | 4 (engine failed on 0) |")) << honest.toStdString();
    EXPECT_TRUE(honest.contains("| answers | 120 |"));
    EXPECT_TRUE(honest.contains("| answers correct | 100.00 % |"));
    EXPECT_TRUE(honest.contains("| wrong answers not flagged | 0 (0.00 per 10,000) |"));
    EXPECT_TRUE(honest.contains("| student number exact | 100.00 % |"));
    EXPECT_TRUE(honest.contains("| QR decoded | 100.00 % |"));
    EXPECT_TRUE(honest.contains("### overview"));
    EXPECT_TRUE(honest.contains("median read ms (one core, 2 sheets)"));
    EXPECT_TRUE(honest.contains("| sheets not read | 0 of 4 (0.00 %) |"));
    // The bend row counts one sheet because the conditions were given to different sheets: number
    // 4 is bent, number 5 carries the other two.
    EXPECT_TRUE(honest.contains("| bend | 1 | 100.00 % | 100.00 % | 0 | 0 (0.00 %) |")) << honest.toStdString();
    EXPECT_TRUE(honest.contains("| motionBlur | 1 | 100.00 % |"));
    EXPECT_TRUE(honest.contains("| strongTilt | 1 | 100.00 % |"));

    QFile details(dir.filePath("details.jsonl"));
    ASSERT_TRUE(details.open(QIODevice::ReadOnly));
    // Six sheets were scored, 4 ordinary and 2 hard, and an honest reading leaves the list of
    // silent mistakes empty for each.
    EXPECT_EQ(details.readAll().count("\"wrongNotFlagged\":[]"), 6);
    details.close();

    env.insert("VELUMO_STANDIN_MODE", "blank");
    const QString blind = run(VELUMO_BENCHENGINE, args, env, &code);
    ASSERT_EQ(code, 0);
    // The text holds the tables of both sets, so these negative checks fail if either set still
    // reports a perfect result.
    EXPECT_FALSE(blind.contains("| answers correct | 100.00 % |")) << blind.toStdString();
    EXPECT_FALSE(blind.contains("| wrong answers not flagged | 0 "));
    EXPECT_TRUE(blind.contains("| QR decoded | 0.00 % |"));
    // Every answer empty: nothing a teacher could use, so not read, under each condition too.
    EXPECT_TRUE(blind.contains("| sheets not read | 4 of 4 (100.00 %) |"));
    // The share of sheets not read is the last column, so checking the end of the row leaves the
    // columns between free to change.
    for (const char* condition : {"| bend | 1 |", "| motionBlur | 1 |", "| strongTilt | 1 |"})
        EXPECT_TRUE(lineStartingWith(blind, condition).endsWith("| 1 (100.00 %) |")) << blind.toStdString();

    // The hard sets are generated into the corpus folder by kind and seed, like the ordinary ones.
    env.remove("VELUMO_STANDIN_MODE");
    // Scans and photos are set to 0 so that just the two hard sets are made. With a timing sample
    // of 0 the run needs no decoder argument.
    const QString generated =
        run(VELUMO_BENCHENGINE,
            {"--engine", TRUTH_ECHO_ENGINE, "--sheetsynth", VELUMO_SHEETSYNTH, "--corpus", dir.filePath("corpus"),
             "--scans", "0", "--photos", "0", "--hard-photos", "1", "--hard-scans", "1", "--seed", "5",
             "--timing-sample", "0"},
            env, &code);
    ASSERT_EQ(code, 0) << generated.toStdString();
    EXPECT_TRUE(generated.contains("### generated hard photos (seed 5)"));
    EXPECT_TRUE(generated.contains("### generated hard scans (seed 5)"));
    // The header of the condition table appears once for each hard set.
    EXPECT_EQ(generated.count("| condition | sheets |"), 2) << generated.toStdString();
    // The folder name carries kind, seed and sheet count, and the marker file inside must exist
    // after a successful run.
    EXPECT_TRUE(QFile::exists(dir.filePath("corpus/photo-hard-seed5-n1/.complete")));
    EXPECT_TRUE(QFile::exists(dir.filePath("corpus/scan-hard-seed5-n1/.complete")));
    // One condition alone, in a folder of its own; a list that is not names is refused before any
    // folder is touched.
    const QString bent = run(VELUMO_BENCHENGINE,
                             {"--engine", TRUTH_ECHO_ENGINE, "--sheetsynth", VELUMO_SHEETSYNTH, "--corpus",
                              dir.filePath("corpus"), "--scans", "0", "--photos", "0", "--hard-photos", "1",
                              "--hard-conditions", "bend", "--seed", "5", "--timing-sample", "0"},
                             env, &code);
    ASSERT_EQ(code, 0) << bent.toStdString();
    EXPECT_TRUE(bent.contains("### generated hard photos (seed 5, bend)"));
    EXPECT_TRUE(bent.contains("| bend | 1 | 100.00 % |"));
    // The chosen condition is added to the folder name, which keeps this sheet apart from the
    // mixed one made above with the same seed and count.
    EXPECT_TRUE(QFile::exists(dir.filePath("corpus/photo-hard-seed5-n1-bend/.complete")));
    run(VELUMO_BENCHENGINE,
        {"--engine", TRUTH_ECHO_ENGINE, "--sheetsynth", VELUMO_SHEETSYNTH, "--corpus", dir.filePath("corpus"),
         "--hard-photos", "1", "--hard-conditions", "../../x", "--timing-sample", "0"},
        env, &code);
    // Exit code 2 stands for refused arguments, while the two runs below end with 3 because a
    // program they need is not there.
    EXPECT_EQ(code, 2);

    run(VELUMO_BENCHENGINE, {"--engine", dir.filePath("no-such-engine"), "--generated", dir.filePath("set")},
        env, &code);
    EXPECT_EQ(code, 3);
    // Timing needs the bare decoder beside the engine; without one nothing is timed against nothing.
    run(VELUMO_BENCHENGINE,
        {"--engine", TRUTH_ECHO_ENGINE, "--decoder", dir.filePath("no-such-decoder"), "--generated",
         dir.filePath("set"), "--timing-sample", "1"},
        env, &code);
    EXPECT_EQ(code, 3);
}
