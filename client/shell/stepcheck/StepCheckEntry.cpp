// What the step-check module offers the program (found by name, see ApprovalFlow): whether one
// step of an approval or seal flow, its terms already made variable names, is a complete infix
// expression of "and", "or" and parentheses. The expression parser is loaded with this module, so
// a start that checks no flow never loads it.
#include <QtGlobal>

#include <muParser.h>

#include <vector>

namespace {

double And(double a, double b)
{
    return a != 0 && b != 0;
}

double Or(double a, double b)
{
    return a != 0 || b != 0;
}

} // namespace

// names holds count variable names; 1 when the parser accepts the expression, else 0. The value
// does not matter, only whether the parser accepts it.
extern "C" Q_DECL_EXPORT int TovifaxIsWellFormedStep(const char* expression, const char* const* names, int count)
{
    std::vector<double> values(size_t(count), 0.0);
    try {
        mu::Parser parser;
        // muParser 2 spells its logical operators "&&" and "||"; the flows' words are defined here.
        parser.DefineOprt("and", And, mu::prLAND);
        parser.DefineOprt("or", Or, mu::prLOR);
        for (int k = 0; k < count; k++)
            parser.DefineVar(names[k], &values[size_t(k)]);
        parser.SetExpr(expression);
        parser.Eval();
    } catch (const mu::Parser::exception_type&) {
        return 0;
    }
    return 1;
}
