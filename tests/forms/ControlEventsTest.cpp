// Values set from code and by the user run the controls' handlers exactly once per change;
// limits of track bars; radio groups; focus handlers; the up-down bound to an edit; the
// list box with many lines and several selected.
#include <QLineEdit>
#include <QListView>
#include <functional>
#include <set>
#include <vector>

#include "FormsTestSupport.h"
#include "foundation/UtilsClass.h"

namespace {

using ControlEvents = FormsTest;

// Each control logs its own name from its handler, and Count reads how often that name was logged.
// For every control the expected counts are 0 after setting the current value, 1 after a new value
// from code, 2 after a user change, and still 2 after the user repeats that value.
TEST_F(ControlEvents, ValueSetFromCodeRunsTheHandlerOnlyWhenItChangesAndTheUserOnce) {
    TTrackBar* trb = Add<TTrackBar>(10, 10, 150, 30);
    trb->SetMax(20);
    trb->OnChange = Log("trb");
    TScrollBar* scb = Add<TScrollBar>(10, 50, 150, 17);
    scb->SetParams(475, 1, 1000);
    scb->SetPageSize(50);
    scb->OnChange = Log("scb");
    TCheckBox* chb = Add<TCheckBox>(10, 80, 150, 17);
    chb->OnClick = Log("chb");
    TEdit* ed = Add<TEdit>(10, 110, 100, 21);
    ed->OnChange = Log("ed");

    // One row per control. fnSetSame reuses the value the control already holds: track bar 0,
    // scroll bar 475 from SetParams, check box unchecked, edit empty.
    struct {
        const char* pcName;
        std::function<void()> fnSetSame, fnSetNew, fnUser, fnUserSame;
    } const aCases[] = {
        {"trb", [&] { trb->SetPosition(0); }, [&] { trb->SetPosition(5); }, [&] { user::Move(trb, 7); },
         [&] { user::Move(trb, 7); }},
        {"scb", [&] { scb->SetPosition(475); }, [&] { scb->SetPosition(990); }, [&] { user::Scroll(scb, 100); },
         [&] { user::Scroll(scb, 100); }},
        {"chb", [&] { chb->SetChecked(false); }, [&] { chb->SetChecked(true); }, [&] { user::Click(chb); },
         [&] {}},
        {"ed", [&] { ed->SetText(""); }, [&] { ed->SetText("12"); }, [&] { user::Type(ed, "123"); },
         [&] { user::Type(ed, "123"); }},
    };
    // Every row logs under its own name, so each row's counts start from zero regardless of the
    // rows before it.
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcName);
        c.fnSetSame();
        EXPECT_EQ(Count(c.pcName), 0) << "no change, no handler";
        c.fnSetNew();
        EXPECT_EQ(Count(c.pcName), 1);
        c.fnUser();
        EXPECT_EQ(Count(c.pcName), 2);
        c.fnUserSame();
        EXPECT_EQ(Count(c.pcName), 2);
    }
    // These are the values left by the user steps. The check box ends unchecked because
    // SetChecked(true) was followed by the user's click.
    EXPECT_EQ(trb->Position(), 7);
    EXPECT_EQ(scb->Position(), 100);
    EXPECT_FALSE(chb->Checked());
    EXPECT_EQ(ed->Text(), "123");
}

// SetParams gives position, minimum and maximum, as the clamping below shows: 5000 becomes Max
// 1000 and -4 becomes Min 1.
TEST_F(ControlEvents, ScrollBarPositionFromCodeIsKeptWithinMinAndMax) {
    TScrollBar* scb = Add<TScrollBar>(10, 10, 200, 17);
    scb->SetParams(475, 1, 1000);
    scb->SetPageSize(50);
    // Beyond the thumb's reach but within Max: kept as set, the scale of the position.
    scb->SetPosition(990);
    EXPECT_EQ(scb->Position(), 990);
    scb->SetPosition(5000);
    EXPECT_EQ(scb->Position(), 1000);
    scb->SetPosition(-4);
    EXPECT_EQ(scb->Position(), 1);
    // A maximum below the minimum of 1 is dropped entirely rather than clamped.
    scb->SetMax(-10);
    EXPECT_EQ(scb->Max(), 1000) << "a Max below Min is ignored";
}

// Changes made from code run no OnChange on either control; only the user's pick or page selection
// does.
TEST_F(ControlEvents, ComboBoxIndexAndActivePageFromCodeRunNothingTheUsersPickDoes) {
    TComboBox* cob = Add<TComboBox>(10, 10, 80, 21);
    cob->OnChange = Log("cob");
    for (const char* pc : {"UT", "MET", "MEST", "Other"}) cob->Items()->Add(pc);
    EXPECT_EQ(cob->ItemIndex(), -1) << "new items select nothing";
    cob->SetItemIndex(3);
    EXPECT_EQ(cob->ItemIndex(), 3);
    EXPECT_EQ(cob->Text(), "Other");
    // Only four items exist (indices 0 to 3), so index 7 clears the selection instead of being
    // clamped.
    cob->SetItemIndex(7);
    EXPECT_EQ(cob->ItemIndex(), -1) << "an index outside the items selects none";
    EXPECT_EQ(Count("cob"), 0);
    user::Pick(cob, 2);
    // Picking the item that is already selected is no change, so the two picks log once.
    user::Pick(cob, 2);
    EXPECT_EQ(Count("cob"), 1);
    EXPECT_EQ(cob->ItemIndex(), 2);

    TPageControl* pgc = Add<TPageControl>(100, 10, 300, 200);
    pgc->OnChange = Log("pgc");
    // Each sheet is owned by the form and joined to the control by SetPageControl. The first sheet
    // joined becomes the active page.
    TTabSheet* apPages[3];
    for (TTabSheet*& p : apPages) {
        p = new TTabSheet(m_pForm);
        p->SetPageControl(pgc);
    }
    EXPECT_EQ(pgc->ActivePage(), apPages[0]);
    pgc->SetActivePage(apPages[2]);
    EXPECT_EQ(pgc->ActivePageIndex(), 2);
    EXPECT_EQ(Count("pgc"), 0);
    user::SelectPage(pgc, 1);
    EXPECT_EQ(Count("pgc"), 1);
    EXPECT_EQ(pgc->ActivePage(), apPages[1]);
    // Only the active sheet's widget is visible.
    EXPECT_TRUE(apPages[1]->Handle()->isVisible());
    EXPECT_FALSE(apPages[2]->Handle()->isVisible());
}

// Track bar limits: a Max below Min and a Min above Max are both ignored. Positions are clamped
// into [Min, Max].
TEST_F(ControlEvents, TrackBarIgnoresAMaxBelowMinAndKeepsPositionWithinTheLimits) {
    TTrackBar* trb = Add<TTrackBar>(10, 10, 40, 150);
    trb->SetOrientation(trVertical);
    trb->SetMax(200);
    trb->SetPosition(150);
    trb->OnChange = Log("trb");
    trb->SetMax(-1);
    EXPECT_EQ(trb->Max(), 200);
    trb->SetMin(500);
    EXPECT_EQ(trb->Min(), 0);
    // The handler is attached after the position 150 is set. So only 900 → 200 and -3 → 0 log,
    // which gives the count of 2.
    trb->SetPosition(900);
    EXPECT_EQ(trb->Position(), 200);
    trb->SetPosition(-3);
    EXPECT_EQ(trb->Position(), 0);
    EXPECT_EQ(Count("trb"), 2);
    // A smaller maximum pushes the position in and reports it once.
    trb->SetPosition(150);
    trb->SetMax(45);
    EXPECT_EQ(trb->Position(), 45);
    EXPECT_EQ(Count("trb"), 4);
    // A user move to 80 is clamped to the 45 the bar already holds, so nothing changes and nothing
    // logs.
    user::Move(trb, 80);
    EXPECT_EQ(trb->Position(), 45);
    EXPECT_EQ(Count("trb"), 4);
}

// Buttons form a group by parent: the two in grb exclude each other, and rabElsewhere on the form
// is unaffected. Only the button that becomes checked runs its OnClick; the one cleared runs
// nothing.
TEST_F(ControlEvents, RadioPairChecksOneAndRunsOnlyTheNewlyCheckedButtonsHandler) {
    TGroupBox* grb = Add<TGroupBox>(10, 10, 200, 80);
    TRadioButton* rabCivil = Add<TRadioButton>(16, 20, 90, 17, grb);
    TRadioButton* rabJulian = Add<TRadioButton>(16, 50, 90, 17, grb);
    TRadioButton* rabElsewhere = Add<TRadioButton>(220, 20, 90, 17);
    rabCivil->OnClick = Log("civil");
    rabJulian->OnClick = Log("julian");
    rabElsewhere->SetChecked(true);

    // The second SetChecked(true) is no change, so "civil" is logged once.
    rabCivil->SetChecked(true);
    rabCivil->SetChecked(true);
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"civil"}));
    rabJulian->SetChecked(false);
    EXPECT_EQ(m_vsLog.size(), 1u) << "unchecking runs nothing";
    rabJulian->SetChecked(true);
    EXPECT_FALSE(rabCivil->Checked()) << "the group's other button is cleared";
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"civil", "julian"}));
    user::Click(rabJulian);
    EXPECT_EQ(m_vsLog.size(), 2u) << "a click on the checked button changes nothing";
    user::Click(rabCivil);
    EXPECT_TRUE(rabCivil->Checked());
    EXPECT_FALSE(rabJulian->Checked());
    EXPECT_EQ(m_vsLog.back(), "civil");
    EXPECT_EQ(m_vsLog.size(), 3u);
    EXPECT_TRUE(rabElsewhere->Checked()) << "another parent is another group";
}

// The last argument of NewCaptioned is the tab order: First 0, Second 1, Off 2, Third 3. The arrow
// keys move in that order and skip the disabled Off. Down and Right go forward, Up and Left go
// back, and both ends wrap round.
TEST_F(ControlEvents, ArrowKeysMoveThroughTheRadioGroupAndSelectTheButtonTheyReach) {
    TGroupBox* grb = Add<TGroupBox>(10, 10, 200, 120);
    // Created out of the tab order on purpose: the keys follow the tab order.
    TRadioButton* rabThird = NewCaptioned<TRadioButton>(m_pForm, grb, "&Third", 16, 80, 90, 17, 3);
    TRadioButton* rabFirst = NewCaptioned<TRadioButton>(m_pForm, grb, "&First", 16, 20, 90, 17, 0);
    TRadioButton* rabOff = NewCaptioned<TRadioButton>(m_pForm, grb, "&Off", 16, 100, 90, 17, 2);
    TRadioButton* rabSecond = NewCaptioned<TRadioButton>(m_pForm, grb, "&Second", 16, 50, 90, 17, 1);
    TRadioButton* rabElsewhere = Add<TRadioButton>(220, 20, 90, 17);
    rabOff->SetEnabled(false);
    rabElsewhere->SetChecked(true);
    // The captions keep their '&' mnemonic marker, so the log names are "&First", "&Second" and so
    // on.
    for (TRadioButton* p : {rabFirst, rabSecond, rabThird, rabOff}) p->OnClick = Log(p->Caption());
    rabSecond->OnEnter = Log("enter second");
    // Starting from First checked, the log is cleared so that only the key presses are counted.
    user::Click(rabFirst);
    m_vsLog.clear();

    user::PressKey(rabFirst, Qt::Key_Down);
    EXPECT_TRUE(rabSecond->Checked());
    EXPECT_FALSE(rabFirst->Checked());
    EXPECT_TRUE(rabSecond->Focused());
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"enter second", "&Second"})) << "the focus moves, then the click";
    user::PressKey(rabSecond, Qt::Key_Right);
    EXPECT_TRUE(rabThird->Checked()) << "Right as Down";
    user::PressKey(rabThird, Qt::Key_Down);
    EXPECT_TRUE(rabFirst->Checked()) << "round from the last to the first, past the disabled button";
    EXPECT_FALSE(rabOff->Checked());
    user::PressKey(rabFirst, Qt::Key_Up);
    EXPECT_TRUE(rabThird->Checked()) << "Up goes back, round at the start";
    user::PressKey(rabThird, Qt::Key_Left);
    EXPECT_TRUE(rabSecond->Checked());
    EXPECT_TRUE(rabSecond->Focused());
    // "&Second" was reached twice, by Down from First and by Left from Third; the disabled Off
    // never was.
    EXPECT_EQ(Count("&Second"), 2);
    EXPECT_EQ(Count("&Off"), 0);
    EXPECT_TRUE(rabElsewhere->Checked()) << "another parent is another group";
}

// A throwing OnChange behaves differently by source. A value set from code passes the exception to
// the caller, and OnException is not called. A change by the user goes to Application->OnException
// with the control as sender.
TEST_F(ControlEvents, ExceptionOfAHandlerGoesToTheCodeThatSetTheValueOrToOnException) {
    TEdit* ed = Add<TEdit>(10, 10, 100, 21);
    ed->OnChange = [](TObject*) { throw EConvertError("'x' is not a valid floating point value"); };
    std::vector<std::string> vsCaught;
    TObject* pSender = nullptr;
    Application->OnException = [&](TObject* Sender, Exception* E) {
        pSender = Sender;
        vsCaught.push_back(E->Message);
    };
    // The thrown message is fixed in the handler, so the user's "y" is caught with that same text.
    EXPECT_THROW(ed->SetText("x"), EConvertError);
    EXPECT_TRUE(vsCaught.empty());
    user::Type(ed, "y");
    ASSERT_EQ(vsCaught.size(), 1u);
    EXPECT_EQ(vsCaught[0], "'x' is not a valid floating point value");
    EXPECT_EQ(pSender, ed);
    EXPECT_EQ(ed->Text(), "y") << "what changed before the exception stays changed";
}

// SetText puts the cursor at 0, so a 25-pixel edit shows the start of a long number. Typing leaves
// the cursor after the typed text.
TEST_F(ControlEvents, ATextSetFromCodeShowsFromItsStartTypingLeavesTheCursorBehind) {
    // A narrow edit, as the minutes of a date: the start of a long text must be what shows.
    TEdit* ed = NewEdit(m_pForm, m_pForm, "0", 10, 10, 25, 21, 0);
    QLineEdit* pLine = qobject_cast<QLineEdit*>(ed->Handle());
    ASSERT_NE(pLine, nullptr);
    ed->SetText("57.7766398340464");
    EXPECT_EQ(pLine->cursorPosition(), 0);
    user::Type(ed, "12.25");
    EXPECT_EQ(pLine->cursorPosition(), 5) << "typing leaves the cursor behind the typed text";
    // The edit still has the focus from typing, and SetText still resets the cursor to 0.
    ed->SetText("-0.000123456789012");
    EXPECT_EQ(pLine->cursorPosition(), 0) << "also in the edit that has the focus";
    EXPECT_EQ(ed->Text(), "-0.000123456789012");
}

// Each handler logs its control and event, so the log records the order of enter, exit and click.
TEST_F(ControlEvents, FocusHandlersRunWhenTheFocusMovesWithinTheWindow) {
    TEdit* edLevel = Add<TEdit>(10, 10, 60, 21);
    TTrackBar* trbLevel = Add<TTrackBar>(80, 10, 150, 30);
    TEdit* edWidth = Add<TEdit>(10, 50, 60, 21);
    TButton* btn = Add<TButton>(10, 90, 75, 25);
    edLevel->OnEnter = Log("edLevel enter");
    edLevel->OnExit = Log("edLevel exit");
    trbLevel->OnEnter = Log("trbLevel enter");
    trbLevel->OnExit = Log("trbLevel exit");
    edWidth->OnEnter = Log("edWidth enter");
    edWidth->OnExit = Log("edWidth exit");
    btn->OnClick = Log("click");

    user::Focus(edLevel);
    user::Focus(trbLevel);
    // SetFocus followed by user::Focus on the same edit logs "edWidth enter" only once: focusing
    // the focused control is no move.
    edWidth->SetFocus();
    user::Focus(edWidth);
    // A click on a button takes the focus first, so the edit's exit runs before the click.
    user::Click(btn);
    EXPECT_EQ(m_vsLog, std::vector<std::string>({"edLevel enter", "edLevel exit", "trbLevel enter", "trbLevel exit",
                                                  "edWidth enter", "edWidth exit", "click"}));
    EXPECT_EQ(m_pForm->ActiveControl(), btn);

    // A disabled control takes no focus.
    m_vsLog.clear();
    // A disabled control takes the focus neither from the user nor from SetFocus, so the log stays
    // empty.
    edLevel->SetEnabled(false);
    user::Focus(edLevel);
    edLevel->SetFocus();
    EXPECT_TRUE(m_vsLog.empty());
}

// The up-down is bound to the edit with limits 1 to 4. It steps from the number in the edit when
// the edit holds one, and from its own position otherwise.
TEST_F(ControlEvents, UpDownStepsFromTheEditsNumberWithinItsLimits) {
    TEdit* edOrder = Add<TEdit>(10, 10, 40, 21);
    edOrder->SetText("1");
    TUpDown* udb = new TUpDown(m_pForm);
    udb->SetMin(1);
    udb->SetMax(4);
    udb->SetPosition(1);
    udb->SetAssociate(edOrder);
    // The handler is attached after the text "1" is set. So only the step to "2" and the typed "4"
    // count, and the step held at Max adds nothing.
    edOrder->OnChange = Log("change");
    EXPECT_EQ(udb->Left(), edOrder->Left() + edOrder->Width()) << "placed at the edit's right edge";
    EXPECT_EQ(udb->Parent(), m_pForm);

    user::Step(udb, true);
    EXPECT_EQ(edOrder->Text(), "2");
    user::Type(edOrder, "4");
    user::Step(udb, true);
    EXPECT_EQ(edOrder->Text(), "4") << "kept at Max";
    EXPECT_EQ(Count("change"), 2) << "the text that stays the same runs nothing";
    // "abc" has no number, so the down step goes from the position 4 to 3.
    user::Type(edOrder, "abc");
    user::Step(udb, false);
    EXPECT_EQ(edOrder->Text(), "3") << "a text without a number steps from the position";
    // With wrap on, 3 → 4, then past Max round to Min 1.
    udb->SetWrap(true);
    user::Step(udb, true);
    user::Step(udb, true);
    EXPECT_EQ(edOrder->Text(), "1") << "wraps round from Max to Min";
    // The position is clamped to Max 4, and the edit's text follows it.
    udb->SetPosition(9);
    EXPECT_EQ(udb->Position(), 4);
    EXPECT_EQ(edOrder->Text(), "4");
}

// EnableControl sets the Enabled state, the underlying widget's state, and the colour: clBtnFace
// when disabled, clWindow when enabled.
TEST_F(ControlEvents, EnableControlGivesAnEditItsStateAndColour) {
    TEdit* ed = Add<TEdit>(10, 10, 60, 21);
    EnableControl(ed, false);
    EXPECT_FALSE(ed->Enabled());
    EXPECT_EQ(ed->Color(), clBtnFace);
    EXPECT_FALSE(ed->Handle()->isEnabled());
    EnableControl(ed, true);
    EXPECT_TRUE(ed->Enabled());
    EXPECT_EQ(ed->Color(), clWindow);
}

// Lines given by index are asked for only as far as they are shown or read; a change of a
// single line stores them all first, and Clear ends them.
TEST_F(ControlEvents, ListBoxShowsLinesGivenByIndexAskingOnlyForThoseOnTheScreen) {
    // SetLineProvider(count, fn) gives the list count lines that it fetches from fn by index.
    // Lines are fetched only when drawn or read. oAsked records which indices were fetched.
    TListBox* lsb = Add<TListBox>(10, 10, 200, 200);
    lsb->Items()->Add("old");
    std::set<int> oAsked;
    auto fnLine = [&](int i) {
        oAsked.insert(i);
        return Format("line %d", i);
    };
    lsb->SetLineProvider(300000, fnLine);
    QListView* pView = qobject_cast<QListView*>(lsb->Handle());
    // grab() renders the widget off screen, so the view fetches only the rows that fit in 200
    // pixels, far fewer than 40 of the 300,000.
    lsb->Handle()->grab();
    EXPECT_FALSE(oAsked.empty());
    EXPECT_LT(oAsked.size(), 40u) << "lines asked for";
    ASSERT_EQ(lsb->Items()->Count(), 300000);
    EXPECT_EQ(pView->model()->rowCount(), 300000);
    EXPECT_EQ(lsb->Items()->Strings(0), "line 0");
    EXPECT_EQ(lsb->Items()->Strings(299999), "line 299999");
    EXPECT_EQ(pView->model()->data(pView->model()->index(123456, 0)).toString().toStdString(), "line 123456");
    // Index 300000 is one past the last line and throws instead of calling the provider.
    EXPECT_THROW(lsb->Items()->Strings(300000), EStringListError);

    // A new provider of 1000 lines replaces the old one. SetStrings on a single line first stores
    // all 1000 lines, and Add then appends a 1001st.
    lsb->SetLineProvider(1000, fnLine);
    lsb->Items()->SetStrings(2, "two");
    lsb->Items()->Add("last");
    // Clearing the record here lets the reads below prove that no line is fetched again.
    oAsked.clear();
    ASSERT_EQ(lsb->Items()->Count(), 1001);
    EXPECT_EQ(lsb->Items()->Strings(2), "two");
    EXPECT_EQ(lsb->Items()->Strings(3), "line 3");
    EXPECT_EQ(lsb->Items()->Strings(1000), "last");
    EXPECT_TRUE(oAsked.empty()) << "the lines are stored";
    EXPECT_EQ(pView->model()->rowCount(), 1001);

    // Clear ends the provider, so the count is 0 and the view shows no rows.
    lsb->SetLineProvider(50, fnLine);
    lsb->Clear();
    EXPECT_EQ(lsb->Items()->Count(), 0);
    EXPECT_EQ(pView->model()->rowCount(), 0);
}

// A multi-selection list with 100,000 lines, added inside BeginUpdate/EndUpdate. Only the user's
// clicks run OnClick; selection set from code does not.
TEST_F(ControlEvents, ListBoxHoldsManyLinesAndReportsOnlyTheUsersSelection) {
    TListBox* lsb = Add<TListBox>(10, 10, 200, 200);
    lsb->SetMultiSelect(true);
    lsb->OnClick = Log("click");
    lsb->Items()->BeginUpdate();
    for (int i = 0; i < 100000; ++i) lsb->Items()->Add(Format("line %d", i));
    lsb->Items()->EndUpdate();
    ASSERT_EQ(lsb->Items()->Count(), 100000);
    EXPECT_EQ(lsb->Items()->Strings(99999), "line 99999");
    EXPECT_THROW(lsb->Items()->Strings(100000), EStringListError);

    lsb->SetSelected(3, true);
    lsb->SetSelected(5, true);
    lsb->SetItemIndex(7);
    EXPECT_EQ(lsb->SelCount(), 2) << "the item index does not select in a multi-selection list";
    EXPECT_EQ(lsb->ItemIndex(), 7);
    EXPECT_EQ(Count("click"), 0);

    user::ClickItem(lsb, 10);
    EXPECT_EQ(Count("click"), 1);
    EXPECT_EQ(lsb->SelCount(), 1);
    EXPECT_EQ(lsb->ItemIndex(), 10);
    // A click on the line that is already the selection counts too, once.
    user::ClickItem(lsb, 10);
    EXPECT_EQ(Count("click"), 2);
    EXPECT_EQ(lsb->SelCount(), 1);
    user::ClickItem(lsb, 12, ssCtrl);
    EXPECT_EQ(Count("click"), 3);
    EXPECT_EQ(lsb->SelCount(), 2);
    // A line deleted before a selected one moves the selection with its line.
    lsb->Items()->Delete(11);
    EXPECT_TRUE(lsb->Selected(10));
    EXPECT_TRUE(lsb->Selected(11));
    EXPECT_EQ(lsb->Items()->Strings(11), "line 12");
    lsb->Items()->Delete(11);
    EXPECT_EQ(lsb->SelCount(), 1);

    // Lines taken over at once follow the lines there, also while lines wait to be shown.
    const int iClicks = Count("click");
    lsb->Items()->BeginUpdate();
    // After the two deletions 99,998 lines remain, so "waiting" lands at index 99998 and Append's
    // two lines at 99999 and 100000.
    lsb->Items()->Add("waiting");
    std::vector<AnsiString> vsMore = {"more 0", "more 1"};
    // Append moves the strings out of the vector, which is left empty, and adds them after the
    // line still waiting inside the update.
    lsb->Items()->Append(std::move(vsMore));
    lsb->Items()->EndUpdate();
    EXPECT_TRUE(vsMore.empty());
    ASSERT_EQ(lsb->Items()->Count(), 100001);
    EXPECT_EQ(lsb->Items()->Strings(99998), "waiting");
    EXPECT_EQ(lsb->Items()->Strings(100000), "more 1");
    lsb->Clear();
    std::vector<AnsiString> vsNew = {"x", "y"};
    lsb->Items()->Append(std::move(vsNew));
    EXPECT_EQ(lsb->Items()->Count(), 2);
    EXPECT_EQ(lsb->Items()->Strings(1), "y");
    EXPECT_EQ(qobject_cast<QListView*>(lsb->Handle())->model()->rowCount(), 2) << "the view shows them";
    EXPECT_EQ(Count("click"), iClicks) << "taking lines over is no click";

    // One selection only: the item index is the selected line.
    TListBox* lsbSingle = Add<TListBox>(220, 10, 100, 100);
    for (const char* pc : {"a", "b", "c"}) lsbSingle->Items()->Add(pc);
    lsbSingle->SetItemIndex(1);
    EXPECT_TRUE(lsbSingle->Selected(1));
    user::ClickItem(lsbSingle, 2, ssCtrl);
    EXPECT_EQ(lsbSingle->SelCount(), 1);
    EXPECT_EQ(lsbSingle->ItemIndex(), 2);
}

}  // namespace
