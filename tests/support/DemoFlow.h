#pragma once
// Approval and seal flows as the demo fax server reads them from a fax record: steps of terms
// U<user id> (approval) or U<user id>B<seal id> (seal), joined inside a step by '&', '|' and
// parentheses. The arrow between steps reaches the server in the client's code page, or as '?'
// where that cannot hold it: every byte outside ASCII and every '?' parts steps.
#include <cstdint>
#include <string>
#include <vector>

namespace DemoFlow {

struct Term {
    uint32_t user = 0;
    uint32_t seal = 0;   // 0 in an approval flow
};
using Step = std::vector<Term>;

// The steps in order; steps without a term are left out.
std::vector<Step> Steps(const std::string& flow);
// Whether the step names the user.
bool Names(const Step& step, uint32_t user);

} // namespace DemoFlow
