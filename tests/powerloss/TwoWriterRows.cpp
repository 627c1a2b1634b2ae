/*
 * Holds the table the two-writer tests are parameterized over. Each row gives a name, the steps
 * for writers A and B joined by semicolons, and two flags: whether the first cut after A's failed
 * change also fails, and whether B runs in a process of its own. A step such as "A append 1 app"
 * has writer A append the record "app" to logical file 1. "B commit 2 k1 k22" has B create logical
 * file 2 with the records k1 and k22.
 */
#include "TwoWriterRows.h"

const std::vector<TwoWriters>& TwoWriterRows()
{
    // A function-local static, built on the first call, so every test reads the same rows. The
    // first row and the row using CutFailsToo have the same steps and differ only in that flag.
    // Rows with a fourth value of true run B through SecondWriter.
    static const std::vector<TwoWriters> rows = {
        {"A's append fails, B opens after it, commits and closes, then A closes",
         "A open; A append 1 app; B open; B commit 2 k1 k22; B close; A close"},
        {"A's append fails, B opens after it and commits, A closes first",
         "A open; A append 1 app; B open; B commit 2 k1 k22; A close; B close"},
        {"A's append fails, B in another process opens after it, commits and appends",
         "A open; A append 1 app; B open; B commit 2 k1 k22; B append 4 b4; B close; A close", false, true},
        {"A re-reads the header after B's append and appends again",
         "A open; A append 1 app; B open; B append 4 b4; B close; A reread; A append 2 app2; A close"},
        {"A re-reads the header after B's append in another process and appends again",
         "A open; A append 1 app; B open; B append 4 b4; A reread; A append 2 app2; A close; B close", false, true},
        {"A's failed change is not cut back either, B commits over the space A's new record took",
         "A open; A append 1 app; B open; B commit 2 k1 k22; B close; A close", true},
        {"A's failed change is not cut back either, B in another process commits and appends",
         "A open; A append 1 app; B open; B commit 2 k1 k22; B append 4 b4; A close; B close", true, true},
        {"B opened before A's append re-reads the header and commits",
         "B open; A open; A append 1 app; B reread; B commit 2 k1 k22; B close; A close"},
        {"A's commit fails, B opened before it re-reads the header and appends, A closes first",
         "A open; B open; A commit 3 c1 c22; B reread; B append 4 b4; A close; B close"},
        {"A's move fails, B opens after it and appends to the moved chain",
         "A open; A move 1; B open; B append 1 b1; B close; A close"},
        {"B only opens and closes, A appends again without re-reading",
         "A open; A append 1 app; B open; B close; A append 2 app2; A close"},
        {"Both re-read the header before their calls",
         "A open; B open; A append 1 app; B reread; B commit 2 k1 k22; A reread; A append 4 a4; B close; A close"},
        {"Both re-read the header before their calls, B in another process",
         "A open; B open; A append 1 app; B reread; B commit 2 k1 k22; A reread; A append 4 a4; B close; A close", false,
         true},
    };
    return rows;
}
