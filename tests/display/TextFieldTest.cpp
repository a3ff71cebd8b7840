/*
 * Checks the text field as an input box and as a source of drawn text. Typing passes through the
 * character filter and the length limit, while text set by code skips both. Most fields stand
 * alone; the Enter test puts one on a stage, since key presses reach a field through the focus.
 */
#include "display/Display.h"

#include <gtest/gtest.h>

using namespace display;

TEST(TextField, RestrictionAndMaxCharsFilterTypingAndPaste) {
    struct Case {
        const char* restrict;
        int maxChars;
        const char* before;
        const char* typed;
        const char* after;
    };
    // An empty restriction allows all characters and maxChars 0 sets no limit. A leading ^ turns
    // the set into the characters refused, and a backslash makes the hyphen literal. In the second
    // row ten characters are already present, so only 123 of the typed digits fit.
    const Case cases[] = {
        {"0-9", 13, "", "138abc0013-8000", "13800138000"},
        {"0-9", 13, "1380013800", "123456", "1380013800123"}, // stops at 13 characters
        {"0-9 .", 8, "", "12 .5x", "12 .5"},                  // the blank counts as allowed
        {"a-z A-Z 0-9 .", 16, "", "Ab9.-_中", "Ab9."},
        {"", 4, "", "中文字符多", "中文字符"},       // maxChars counts characters, not bytes
        {"", 0, "", "line1\r\nline2", "line1line2"}, // single line: pasted breaks dropped
        {"^0-9", 0, "", "a1b2", "ab"},
        {"\\-0-9", 0, "", "-12a", "-12"},
    };
    for (auto& c : cases) {
        TextField f(TextKind::Input);
        f.setRestrict(c.restrict);
        f.maxChars = c.maxChars;
        f.setText(c.before);
        // Lands after the existing text, because setText leaves the caret at the end.
        f.insertText(c.typed);
        EXPECT_EQ(f.text(), c.after) << "restrict '" << c.restrict << "' typed '" << c.typed << "'";
    }
}

TEST(TextField, CodeSetsTextWithoutFiltersAndUserEditsRaiseChange) {
    TextField f(TextKind::Input);
    f.setRestrict("0-9");
    f.maxChars = 3;
    f.setText("请输入手机号"); // a placeholder set by code is kept as is
    EXPECT_EQ(f.text(), "请输入手机号");
    int changes = 0;
    auto holder = std::make_shared<TextField>(TextKind::Input);
    holder->addListener(EventType::change, [&](Event&) { ++changes; });
    holder->setText("abc");
    EXPECT_EQ(changes, 0);
    holder->moveCaret(TextField::CaretMove::Home);
    holder->insertText("x");
    EXPECT_EQ(holder->text(), "xabc");
    holder->moveCaret(TextField::CaretMove::End);
    // From "xabc", deleting backward at the end gives "xab", and deleting forward at the start
    // then gives "ab".
    holder->deleteBackward();
    holder->moveCaret(TextField::CaretMove::Home);
    holder->deleteForward();
    EXPECT_EQ(holder->text(), "ab");
    holder->eraseByUser();
    EXPECT_EQ(holder->text(), "");
    EXPECT_FALSE(holder->deleteBackward());
    // One change each for the insertion, the two deletions and the erase. Caret moves and the
    // deletion on an empty field raise none.
    EXPECT_EQ(changes, 4);
}

TEST(TextField, MultilineTakesEnterAndDisplayTextNormalisesBreaks) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto f = stage->addChild(std::make_shared<TextField>(TextKind::Input, 100, 100));
    stage->setFocus(f.get());
    stage->textInput("a");
    stage->keyDown(Key::Enter);
    EXPECT_EQ(f->text(), "a") << "single-line fields ignore Enter";
    f->setMultiline(true);
    stage->keyDown(Key::Enter);
    stage->textInput("b");
    EXPECT_EQ(f->displayText(), "a\nb");
    // A leading carriage return counts as a line break, so the first of the two lines is empty.
    f->setText("\r请输入正确的手机号！");
    EXPECT_EQ(f->displayText(), "\n请输入正确的手机号！");
    EXPECT_EQ(f->numLines(), 2);
    f->setText("secret");
    f->setDisplayAsPassword(true);
    // One bullet per character, six for "secret"; only the displayed text is masked.
    EXPECT_EQ(f->displayText(), "\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(f->text(), "secret");
}

TEST(TextField, RevisionChangesOnlyWhenTheDrawnTextOrFormatChanges) {
    TextField f;
    auto r0 = f.revision();
    // Setting the value a field already has must leave the revision alone, for text and colour
    // alike.
    f.setText("");
    f.setColor(f.format().color);
    EXPECT_EQ(f.revision(), r0);
    f.setText("x");
    EXPECT_GT(f.revision(), r0);
    auto r1 = f.revision();
    // A format change raises the revision even though the text stays "x".
    f.setBold(true);
    EXPECT_GT(f.revision(), r1);
}
