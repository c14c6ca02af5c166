/*
 * Finds which keyboard locks are on and writes their names into status bar panes. ShowIndicators
 * asks IndicatorText, which asks IsOn; that uses the source given to SetSource, or the lights
 * without one. Nothing here watches the keyboard, so callers repeat ShowIndicators to follow
 * changes.
 */
#include "CKeyLocks.h"

#include "UiString.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>

namespace {

std::function<bool(CKeyLocks::Lock)>& Source()
{
    static std::function<bool(CKeyLocks::Lock)> source;
    return source;
}

// Any keyboard whose light of that lock is lit ("input3::capslock" and the like).
bool LightOn(CKeyLocks::Lock lock)
{
    // Indexed by Lock, so the order must match the enum: Num is 1 and picks "::numlock".
    static const char* const kSuffix[] = {"::capslock", "::numlock", "::scrolllock"};
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*") + QLatin1String(kSuffix[lock])}, QDir::Dirs | QDir::System);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        // An unreadable file or text that is no number counts as off.
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

} // namespace

bool CKeyLocks::IsOn(Lock lock)
{
    return Source() ? Source()(lock) : LightOn(lock);
}

void CKeyLocks::SetSource(std::function<bool(Lock)> source)
{
    Source() = std::move(source);
}

QString CKeyLocks::IndicatorText(const Indicator& indicator)
{
    return IsOn(indicator.lock) ? LoadUiString(unsigned(indicator.id)) : QString();
}

std::vector<QLabel*> CKeyLocks::AddIndicators(QStatusBar* bar)
{
    std::vector<QLabel*> panes;
    const int width = bar->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8;
    for (const auto& indicator : kIndicators) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QString::number(indicator.id));
        pane->setMinimumWidth(width);
        pane->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(pane);
        panes.push_back(pane);
    }
    return panes;
}

void CKeyLocks::ShowIndicators(const std::vector<QLabel*>& panes)
{
    // Pairs by position, so panes must keep the order AddIndicators gave them; surplus panes are
    // left alone.
    for (size_t i = 0; i < panes.size() && i < kIndicators.size(); ++i)
        panes[i]->setText(IndicatorText(kIndicators[i]));
}
