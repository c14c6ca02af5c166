/*
 * One pass over the bytes gathers terms into an open step and closes it at each separator; joiners
 * and parentheses are skipped, so a step keeps who is named, not how.
 */
#include "DemoFlow.h"

namespace DemoFlow {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Leaves at on the first byte after the digits; a number beyond 32 bits wraps.
uint32_t Number(const std::string& text, size_t& at)
{
    uint32_t value = 0;
    while (at < text.size() && IsDigit(text[at]))
        value = value * 10 + uint32_t(text[at++] - '0');
    return value;
}

} // namespace

std::vector<Step> Steps(const std::string& flow)
{
    std::vector<Step> steps;
    Step step;
    size_t at = 0;
    while (at < flow.size()) {
        const char c = flow[at];
        if ((static_cast<unsigned char>(c) & 0x80) != 0 || c == '?') {
            if (!step.empty())
                steps.push_back(step);
            step.clear();
            ++at;
            continue;
        }
        if (c == 'U' && at + 1 < flow.size() && IsDigit(flow[at + 1])) {
            ++at;
            Term term;
            term.user = Number(flow, at);
            if (at + 1 < flow.size() && flow[at] == 'B' && IsDigit(flow[at + 1])) {
                ++at;
                term.seal = Number(flow, at);
            }
            step.push_back(term);
            continue;
        }
        ++at;
    }
    if (!step.empty())
        steps.push_back(step);
    return steps;
}

bool Names(const Step& step, uint32_t user)
{
    for (const Term& term : step)
        if (term.user == user)
            return true;
    return false;
}

} // namespace DemoFlow
