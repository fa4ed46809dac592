/*
 * Holds the state of a run in memory and changes it in a fixed order: the member is updated first,
 * a helper then hands the change to the session keeper, and changed() is emitted last. Listeners
 * of changed() therefore read a state that already carries whatever the keeper rewrote. When
 * saving fails, the notice is raised before changed() and the new state stays. Additions go to the
 * front of their list, which the keeping helpers and the template lookup rely on. The figures are
 * computed from the result list on each read, so there is no cached total to update.
 */
#include "app/bootstrap/velumo_store.h"

#include <cmath>
#include <functional>
#include <utility>

namespace {

ChoiceList cyclicKey(int questionCount, const std::function<int(int)>& choiceAt) {
    ChoiceList key;
    key.reserve(questionCount);
    for (int i = 0; i < questionCount; ++i) {
        key.append(choiceAt(i));
    }
    return key;
}

} // namespace

VelumoStore::VelumoStore(QObject* parent)
    : QObject(parent), m_scoringPolicy(StandardExamScoringPolicy::shared()), m_templates(builtInTemplates()),
      m_activeTemplateId(defaultActiveTemplateId()) {}

VelumoStore::~VelumoStore() = default;

// Choices count from 0 for A. The first formula gives 1, 4, 2, 0, 3 for i = 0 to 4, which is
// BECAD, and repeats every five questions, filling 40 in eight rounds; the other two give 1, 3, 0,
// 2, 4 and 1, 2, 3, 0.
QList<ExamTemplate> VelumoStore::builtInTemplates() {
    // The keys are demonstration keys with a visible pattern: BECAD x8, BDACE x6, BCDA x5.
    return {
        ExamTemplate{.templateId = QStringLiteral("tyt-sr1800"),
                     .templateTitle = QStringLiteral("TYT / AYT Genel (SR-1800)"),
                     .formFamily = FormFamily::sekonicTiming,
                     .questionCount = 40,
                     .choiceCount = 5,
                     .paperLabel = QStringLiteral("A4 Pembe"),
                     .answerKey = cyclicKey(40, [](int i) { return (3 * i + 1) % 5; }),
                     .wrongsPerPenalty = 4.0},
        ExamTemplate{.templateId = QStringLiteral("fizik-ktt04"),
                     .templateTitle = QStringLiteral("11. Sınıf Fizik KTT-04"),
                     .formFamily = FormFamily::kttFiducial,
                     .questionCount = 30,
                     .choiceCount = 5,
                     .paperLabel = QStringLiteral("A5 Fotokopi"),
                     .answerKey = cyclicKey(30, [](int i) { return (2 * i + 1) % 5; }),
                     .wrongsPerPenalty = 4.0},
        ExamTemplate{.templateId = QStringLiteral("lgs-omr97"),
                     .templateTitle = QStringLiteral("LGS Sayısal (OMR-97)"),
                     .formFamily = FormFamily::kttTiming,
                     .questionCount = 20,
                     .choiceCount = 4,
                     .paperLabel = QStringLiteral("A5 Turuncu"),
                     .answerKey = cyclicKey(20, [](int i) { return (i + 1) % 4; }),
                     .wrongsPerPenalty = 3.0},
    };
}

ExamTemplate VelumoStore::activeTemplate() const {
    // The first match wins, so of templates sharing an id the one added last is active. An unknown
    // id, which selectTemplate accepts, reaches the fallback below.
    for (const ExamTemplate& examTemplate : m_templates) {
        if (examTemplate.templateId == m_activeTemplateId) {
            return examTemplate;
        }
    }
    // The list is never empty: it starts with the built-in templates and nothing removes one.
    return m_templates.isEmpty() ? ExamTemplate{} : m_templates.first();
}

int VelumoStore::suspectCount() const {
    return static_cast<int>(std::count_if(m_results.cbegin(), m_results.cend(),
                                          [](const OmrSheetResult& r) { return r.hasSuspects(); }));
}

int VelumoStore::totalMarks() const {
    int total = 0;
    for (const OmrSheetResult& result : m_results) {
        total += result.markedCount();
    }
    return total;
}

int VelumoStore::averageProcessingMs() const {
    if (m_results.isEmpty()) {
        return 0;
    }
    // Summed in 64 bits so that many long times do not overflow an int. A sum of 25 over 2 results
    // is 12.5 and gives 13.
    qint64 sum = 0;
    for (const OmrSheetResult& result : m_results) {
        sum += result.processingMs;
    }
    // The quotient of two integers is exact whenever it ends in .5, so lround sees the true half.
    return static_cast<int>(std::lround(static_cast<double>(sum) / static_cast<double>(m_results.size())));
}

void VelumoStore::setThemeMode(ThemeMode mode) {
    if (mode == m_themeMode) {
        return;
    }
    m_themeMode = mode;
    _keepThemeMode();
    emit changed();
}

void VelumoStore::selectTemplate(const QString& templateId) {
    if (templateId == m_activeTemplateId) {
        return;
    }
    m_activeTemplateId = templateId;
    _keep(&ISessionKeeper::keepActiveTemplate, templateId);
    emit changed();
}

void VelumoStore::addTemplate(const ExamTemplate& examTemplate) {
    m_templates.prepend(examTemplate);
    m_activeTemplateId = examTemplate.templateId;
    _keepTemplateAdded(examTemplate);
    emit changed();
}

void VelumoStore::addResult(const OmrSheetResult& result) {
    m_results.prepend(result);
    // Must follow the prepend, because the helper takes its copy from the front of m_results.
    _keepResultsAdded(1);
    emit changed();
}

void VelumoStore::addResults(const QList<OmrSheetResult>& results) {
    if (results.isEmpty()) {
        return;
    }
    m_results = results + m_results;
    _keepResultsAdded(results.size());
    emit changed();
}

void VelumoStore::updateWebhook(const QString& url, const QString& token) {
    m_webhookUrl = url.trimmed();
    m_webhookToken = token.trimmed();
    m_tokenSetThisRun = true;
    _keep(&ISessionKeeper::keepWebhookUrl, m_webhookUrl);
    // The token goes to the vault and not through the session keeper; without a vault it lasts for
    // this run.
    if (m_tokenVault) {
        _storeToken(m_webhookToken);
    }
    emit changed();
}

void VelumoStore::clearResults() {
    if (m_results.isEmpty()) {
        return;
    }
    // The store's list is empty before the keeper is called, while the old results live on in this
    // copy to tell the keeper what went.
    const QList<OmrSheetResult> cleared = std::exchange(m_results, {});
    _keepCleared(cleared);
    emit changed();
}
