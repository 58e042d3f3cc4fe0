// The message view as UI Automation's clients meet it: its element and text pattern called
// in process, as the system's core would call them (Wine implements only part of the client
// side), and then through Wine's client side as far as it answers.
#include "platform/gui/win32/uia_provider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/gui/gadgets.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/text_area.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/main_thread_call.h"
#include "platform/gui/win32/message_view.h"
#include "platform/gui/win32/testing/scroll_bars.h"
#include "platform/gui/win32/uia_text_range.h"
#include "platform/gui/win32/view_automation.h"

namespace {

// Holds one COM reference and lets it go.
template <class T>
class Held {
  public:
    Held() = default;
    explicit Held(T* object) : object_(object) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (object_) object_->Release();
    }
    T* operator->() const { return object_; }
    T* get() const { return object_; }
    T** out() { return &object_; }

  private:
    T* object_ = nullptr;
};

std::wstring Text(ITextRangeProvider* range, int maxLength = -1) {
    BSTR text = nullptr;
    EXPECT_EQ(range->GetText(maxLength, &text), S_OK);
    std::wstring result(text ? text : L"", text ? SysStringLen(text) : 0);
    SysFreeString(text);
    return result;
}

// The ranges of a safe array, each with a reference for the caller.
std::vector<ITextRangeProvider*> Ranges(SAFEARRAY* array) {
    std::vector<ITextRangeProvider*> ranges;
    LONG low = 0;
    LONG high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        IUnknown* unknown = nullptr;
        SafeArrayGetElement(array, &i, &unknown);
        ITextRangeProvider* range = nullptr;
        unknown->QueryInterface(__uuidof(ITextRangeProvider), reinterpret_cast<void**>(&range));
        unknown->Release();
        ranges.push_back(range);
    }
    SafeArrayDestroy(array);
    return ranges;
}

std::vector<RECT> Rectangles(ITextRangeProvider* range) {
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(range->GetBoundingRectangles(&array), S_OK);
    std::vector<RECT> rectangles;
    if (!array) return rectangles;
    double* edges = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&edges));
    const LONG count = static_cast<LONG>(array->rgsabound[0].cElements);
    for (LONG i = 0; i + 3 < count; i += 4) {
        rectangles.push_back({static_cast<LONG>(edges[i]), static_cast<LONG>(edges[i + 1]),
                              static_cast<LONG>(edges[i] + edges[i + 2]),
                              static_cast<LONG>(edges[i + 1] + edges[i + 3])});
    }
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    return rectangles;
}

// Handles the main thread's messages until done, or for at most ms.
void ServeUntil(const std::function<bool()>& done, ULONGLONG ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (!done() && GetTickCount64() < deadline) WaitEventWithin(20);
}

// Handles the main thread's messages for ms, so that a notice held back comes out.
void Serve(ULONGLONG ms) {
    ServeUntil([] { return false; }, ms);
}

class UiaProviderTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!window_) {
            window_ = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
            text_ = CreateTextArea(0, 0, 380, 200, window_, TextAreaWordWrap | TextAreaReadOnly);
        }
        ReplaceText(text_, 0, -1, u"", 1);
        DropEvents();
        element_ = View().Automation().Element();
        ASSERT_NE(element_, nullptr);
        IUnknown* pattern = nullptr;
        ASSERT_EQ(element_->GetPatternProvider(UIA_TextPatternId, &pattern), S_OK);
        ASSERT_NE(pattern, nullptr);
        pattern->QueryInterface(__uuidof(ITextProvider), reinterpret_cast<void**>(&text_pattern_));
        pattern->Release();
        ASSERT_NE(text_pattern_, nullptr);
    }

    void TearDown() override {
        if (text_pattern_) text_pattern_->Release();
        if (element_) element_->Release();
    }

    MessageView& View() { return *text_->view; }

    // Appends text and lets the view catch up and paint, as the event loop would.
    void Add(const std::u16string& text) {
        AddText(text_, text);
        View().Flush();
        UpdateWindow(text_->hwnd);
    }

    ITextRangeProvider* Document() {
        ITextRangeProvider* range = nullptr;
        EXPECT_EQ(text_pattern_->get_DocumentRange(&range), S_OK);
        return range;
    }

    ITextRangeProvider* Selection() {
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(text_pattern_->GetSelection(&array), S_OK);
        std::vector<ITextRangeProvider*> ranges = Ranges(array);
        EXPECT_EQ(ranges.size(), 1u);
        for (size_t i = 1; i < ranges.size(); ++i) ranges[i]->Release();
        return ranges.empty() ? nullptr : ranges[0];
    }

    RECT ClientOnScreen() {
        RECT client{};
        GetClientRect(text_->hwnd, &client);
        MapWindowPoints(text_->hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return client;
    }

    static Gadget* window_;
    static Gadget* text_;
    IRawElementProviderSimple* element_ = nullptr;
    ITextProvider* text_pattern_ = nullptr;
};

Gadget* UiaProviderTest::window_ = nullptr;
Gadget* UiaProviderTest::text_ = nullptr;

TEST_F(UiaProviderTest, TheElementIsAReadOnlyDocumentNamedMessagesWithTheTextPattern) {
    VARIANT value;
    ASSERT_EQ(element_->GetPropertyValue(UIA_ControlTypePropertyId, &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, kUiaDocumentControlTypeId);
    ASSERT_EQ(element_->GetPropertyValue(UIA_NamePropertyId, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(value.bstrVal), L"Messages");
    VariantClear(&value);
    // How the keyboard leaves the view, since Tab stays in it.
    for (PROPERTYID property : {UIA_HelpTextPropertyId, UIA_FullDescriptionPropertyId}) {
        ASSERT_EQ(element_->GetPropertyValue(property, &value), S_OK);
        ASSERT_EQ(value.vt, VT_BSTR);
        EXPECT_EQ(std::wstring(value.bstrVal), L"Ctrl+Tab moves to the buttons.");
        VariantClear(&value);
    }
    // What the element leaves to the system's provider for its window.
    ASSERT_EQ(element_->GetPropertyValue(UIA_BoundingRectanglePropertyId, &value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    Held<IRawElementProviderSimple> host;
    ASSERT_EQ(element_->get_HostRawElementProvider(host.out()), S_OK);
    EXPECT_NE(host.get(), nullptr);

    ProviderOptions options{};
    ASSERT_EQ(element_->get_ProviderOptions(&options), S_OK);
    EXPECT_EQ(options, ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    IUnknown* other = nullptr;
    ASSERT_EQ(element_->GetPatternProvider(UIA_ValuePatternId, &other), S_OK);
    EXPECT_EQ(other, nullptr);
    SupportedTextSelection selection{};
    ASSERT_EQ(text_pattern_->get_SupportedTextSelection(&selection), S_OK);
    EXPECT_EQ(selection, SupportedTextSelection_Single);

    Add(u"abc\n");
    Held<ITextRangeProvider> document(Document());
    ASSERT_EQ(document->GetAttributeValue(kUiaIsReadOnlyAttributeId, &value), S_OK);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
}

TEST_F(UiaProviderTest, TheDocumentRangeReadsTheTextWithWindowsLineBreaks) {
    Add(u"[From 10.0.0.7]\tabc\n[From 192.168.1.20]\t\xE9t\xE9\n");
    Held<ITextRangeProvider> document(Document());
    EXPECT_EQ(Text(document.get()), L"[From 10.0.0.7]\tabc\r\n[From 192.168.1.20]\t\xE9t\xE9\r\n");
    // A limit never cuts a line break in two.
    EXPECT_EQ(Text(document.get(), 20), L"[From 10.0.0.7]\tabc");
    EXPECT_EQ(Text(document.get(), 21), L"[From 10.0.0.7]\tabc\r\n");
    EXPECT_EQ(Text(document.get(), 0), L"");
    BSTR text = nullptr;
    EXPECT_EQ(document->GetText(-2, &text), E_INVALIDARG);
}

TEST_F(UiaProviderTest, RangesMoveAndExpandByCharacterWordParagraphAndDocument) {
    Add(u"[From 10.0.0.7]\tab cd\n[From 10.0.0.8]\txy\n");
    struct Case {
        TextUnit unit;
        int count;
        int moved;
        std::wstring text;  // of the unit the range then spans
    } const cases[] = {
        {TextUnit_Character, 3, 3, L"o"},
        {TextUnit_Character, -1, 0, L"["},
        {TextUnit_Word, 1, 1, L"From "},
        {TextUnit_Word, 2, 2, L"10.0.0.7"},
        {TextUnit_Word, 4, 4, L"ab "},
        {TextUnit_Paragraph, 1, 1, L"[From 10.0.0.8]\txy\r\n"},
        {TextUnit_Paragraph, 5, 1, L"[From 10.0.0.8]\txy\r\n"},
        {TextUnit_Document, 1, 0, L"[From 10.0.0.7]\tab cd\r\n[From 10.0.0.8]\txy\r\n"},
        {TextUnit_Format, 1, 0, L"[From 10.0.0.7]\tab cd\r\n[From 10.0.0.8]\txy\r\n"},
    };
    for (const Case& c : cases) {
        Held<ITextRangeProvider> range(Document());
        ASSERT_EQ(range->ExpandToEnclosingUnit(c.unit), S_OK);
        int moved = -1;
        ASSERT_EQ(range->Move(c.unit, c.count, &moved), S_OK);
        EXPECT_EQ(moved, c.moved) << "unit " << c.unit << " by " << c.count;
        EXPECT_EQ(Text(range.get()), c.text) << "unit " << c.unit << " by " << c.count;
    }

    // An empty range moves as the caret does, and its end follows it.
    Held<ITextRangeProvider> caret(Document());
    int moved = 0;
    ASSERT_EQ(
        caret->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Document, -1, &moved),
        S_OK);
    EXPECT_EQ(moved, -1);
    ASSERT_EQ(caret->Move(TextUnit_Word, 2, &moved), S_OK);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(Text(caret.get()), L"");
    ASSERT_EQ(
        caret->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, 4, &moved),
        S_OK);
    EXPECT_EQ(Text(caret.get()), L"10.0");
    // The start passing the end takes it along.
    ASSERT_EQ(
        caret->MoveEndpointByUnit(TextPatternRangeEndpoint_Start, TextUnit_Paragraph, 1, &moved),
        S_OK);
    EXPECT_EQ(Text(caret.get()), L"");
    Held<ITextRangeProvider> document(Document());
    int order = 0;
    ASSERT_EQ(caret->CompareEndpoints(TextPatternRangeEndpoint_Start, document.get(),
                                      TextPatternRangeEndpoint_Start, &order),
              S_OK);
    EXPECT_GT(order, 0);
    ASSERT_EQ(caret->MoveEndpointByRange(TextPatternRangeEndpoint_Start, document.get(),
                                         TextPatternRangeEndpoint_Start),
              S_OK);
    EXPECT_EQ(Text(caret.get()), L"[From 10.0.0.7]\tab cd\r\n");
    Held<ITextRangeProvider> copy;
    ASSERT_EQ(caret->Clone(copy.out()), S_OK);
    BOOL same = FALSE;
    ASSERT_EQ(copy->Compare(caret.get(), &same), S_OK);
    EXPECT_TRUE(same);
    ASSERT_EQ(copy->Compare(document.get(), &same), S_OK);
    EXPECT_FALSE(same);
}

TEST_F(UiaProviderTest, ALineIsARowOnScreenWithOneRectangleInsideTheView) {
    std::u16string words;
    for (int i = 0; i < 40; ++i) words += u"word" + std::u16string(1, u'a' + i % 26) + u' ';
    Add(u"[From 10.0.0.7]\t" + words + u"\nshort\n");
    const RECT client = ClientOnScreen();
    // Row by row through the first line: the rows make up the line, each drawn lower down.
    Held<ITextRangeProvider> row(Document());
    ASSERT_EQ(row->ExpandToEnclosingUnit(TextUnit_Line), S_OK);
    std::wstring rows;
    LONG lastTop = -1;
    int count = 0;
    for (;; ++count) {
        const std::wstring text = Text(row.get());
        rows += text;
        const std::vector<RECT> rectangles = Rectangles(row.get());
        ASSERT_EQ(rectangles.size(), 1u) << "row " << count;
        const RECT& box = rectangles[0];
        EXPECT_GT(box.top, lastTop);
        EXPECT_GE(box.left, client.left);
        EXPECT_LE(box.right, client.right);
        EXPECT_GE(box.top, client.top);
        EXPECT_LE(box.bottom, client.bottom);
        EXPECT_GT(box.right, box.left);
        lastTop = box.top;
        if (text.ends_with(L"\r\n")) break;
        int moved = 0;
        ASSERT_EQ(row->Move(TextUnit_Line, 1, &moved), S_OK);
        ASSERT_EQ(moved, 1);
    }
    EXPECT_GE(count, 1) << "the line wraps";
    EXPECT_EQ(rows, L"[From 10.0.0.7]\t" + std::wstring(words.begin(), words.end()) + L"\r\n");

    // The whole text: one rectangle per row shown; an empty range: the caret's.
    Held<ITextRangeProvider> document(Document());
    EXPECT_EQ(Rectangles(document.get()).size(), static_cast<size_t>(count + 2));
    Held<ITextRangeProvider> caret(Selection());
    const std::vector<RECT> caretBox = Rectangles(caret.get());
    ASSERT_EQ(caretBox.size(), 1u);
    EXPECT_GE(caretBox[0].top, client.top);
    EXPECT_LE(caretBox[0].bottom, client.bottom);
}

TEST_F(UiaProviderTest, VisibleRangesAndRangeFromPointFollowTheScreen) {
    for (int i = 0; i < 100; ++i) Add(u"line " + std::u16string(1, u'a' + i % 26) + u"\n");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(text_pattern_->GetVisibleRanges(&array), S_OK);
    std::vector<ITextRangeProvider*> visible = Ranges(array);
    ASSERT_EQ(visible.size(), 1u);
    Held<ITextRangeProvider> shown(visible[0]);
    // Following the end: the last lines, down to the empty one after the last line break.
    const std::wstring text = Text(shown.get());
    EXPECT_TRUE(text.ends_with(L"line v\r\n")) << std::string(text.begin(), text.end());
    EXPECT_LT(text.size(), 100u * 8);

    const RECT client = ClientOnScreen();
    Held<ITextRangeProvider> atTop;
    ASSERT_EQ(text_pattern_->RangeFromPoint({client.left + 1.0, client.top + 6.0}, atTop.out()),
              S_OK);
    int order = 1;
    ASSERT_EQ(atTop->CompareEndpoints(TextPatternRangeEndpoint_Start, shown.get(),
                                      TextPatternRangeEndpoint_Start, &order),
              S_OK);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(Text(atTop.get()), L"");

    // Scrolled so that the first line shows at the top.
    Held<ITextRangeProvider> first(Document());
    ASSERT_EQ(first->ExpandToEnclosingUnit(TextUnit_Paragraph), S_OK);
    ASSERT_EQ(first->ScrollIntoView(TRUE), S_OK);
    ASSERT_EQ(text_pattern_->GetVisibleRanges(&array), S_OK);
    visible = Ranges(array);
    ASSERT_EQ(visible.size(), 1u);
    Held<ITextRangeProvider> top(visible[0]);
    EXPECT_TRUE(Text(top.get()).starts_with(L"line a\r\nline b\r\n"));
}

TEST_F(UiaProviderTest, SelectionGoesBothWays) {
    Add(u"one\ntwo\nthree\n");
    Held<ITextRangeProvider> range(Document());
    int moved = 0;
    ASSERT_EQ(range->Move(TextUnit_Paragraph, 1, &moved), S_OK);
    ASSERT_EQ(
        range->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, 2, &moved),
        S_OK);
    ASSERT_EQ(range->Select(), S_OK);
    EXPECT_EQ(View().SelectedText(), u"two\nth");
    Held<ITextRangeProvider> selected(Selection());
    BOOL same = FALSE;
    ASSERT_EQ(selected->Compare(range.get(), &same), S_OK);
    EXPECT_TRUE(same);

    // The keyboard's selection, read back; without one, the caret as an empty range.
    View().Select(5, 1);
    Held<ITextRangeProvider> backwards(Selection());
    EXPECT_EQ(Text(backwards.get()), L"ne\r\nt");
    View().Select(9, 9);
    Held<ITextRangeProvider> caret(Selection());
    EXPECT_EQ(Text(caret.get()), L"");
    ASSERT_EQ(caret->ExpandToEnclosingUnit(TextUnit_Word), S_OK);
    EXPECT_EQ(Text(caret.get()), L"three");
    EXPECT_EQ(range->AddToSelection(), static_cast<HRESULT>(UIA_E_INVALIDOPERATION));
}

TEST_F(UiaProviderTest, ARangeHeldWhileOldTextIsTrimmedKeepsToItsText) {
    // Lines of 64 characters; the view holds kTextAreaLimit characters.
    const std::u16string line = std::u16string(63, u'x') + u'\n';
    std::u16string block;
    for (int i = 0; i < 1024; ++i) block += line;
    for (int i = 0; i < 40; ++i) Add(block);
    Add(u"kept line\n");
    // From the end back to the start of the last line.
    Held<ITextRangeProvider> kept(Document());
    ASSERT_EQ(kept->MoveEndpointByRange(TextPatternRangeEndpoint_Start, kept.get(),
                                        TextPatternRangeEndpoint_End),
              S_OK);
    int moved = 0;
    ASSERT_EQ(
        kept->MoveEndpointByUnit(TextPatternRangeEndpoint_Start, TextUnit_Paragraph, -1, &moved),
        S_OK);
    ASSERT_EQ(Text(kept.get()), L"kept line\r\n");
    Held<ITextRangeProvider> oldest(Document());
    ASSERT_EQ(oldest->ExpandToEnclosingUnit(TextUnit_Paragraph), S_OK);

    // Another 30 blocks trim the oldest 6 blocks away, and part of the text after them.
    for (int i = 0; i < 30; ++i) Add(block);
    ASSERT_GT(View().Model().store.Head(), 0);
    ASSERT_LE(Length(View().Model()), kTextAreaLimit);
    EXPECT_EQ(Text(kept.get()), L"kept line\r\n");
    // A range whose text is gone is empty at the oldest character held, and still moves.
    EXPECT_EQ(Text(oldest.get()), L"");
    ASSERT_EQ(oldest->Move(TextUnit_Paragraph, 1, &moved), S_OK);
    EXPECT_EQ(moved, 1);
    ASSERT_EQ(oldest->ExpandToEnclosingUnit(TextUnit_Paragraph), S_OK);
    EXPECT_EQ(Text(oldest.get()), std::wstring(63, L'x') + L"\r\n");
    Held<ITextRangeProvider> document(Document());
    int order = 1;
    ASSERT_EQ(oldest->CompareEndpoints(TextPatternRangeEndpoint_Start, document.get(),
                                       TextPatternRangeEndpoint_Start, &order),
              S_OK);
    EXPECT_GT(order, 0);
}

TEST_F(UiaProviderTest, CallsFromAnotherThreadRunOnTheMainThread) {
    Add(u"from afar\n");
    Held<ITextRangeProvider> document(Document());
    const int64_t broughtOver = CallsBroughtOver();
    std::wstring read;
    std::atomic<bool> done{false};
    std::thread client([&] {
        read = Text(document.get());
        done = true;
    });
    // The main thread goes on handling messages, and with them the call.
    ServeUntil([&] { return done.load(); }, 5000);
    client.join();
    EXPECT_EQ(read, L"from afar\r\n");
    EXPECT_EQ(CallsBroughtOver() - broughtOver, 1);
}

TEST_F(UiaProviderTest, AnElementHeldAfterItsViewIsGoneAnswersThatItIsNotAvailable) {
    Gadget* window = CreateWindow(u"Second", 120, 70, 300, 200);
    Gadget* text = CreateTextArea(0, 0, 280, 150, window, TextAreaWordWrap | TextAreaReadOnly);
    AddText(text, u"short lived\n");
    Held<IRawElementProviderSimple> element(text->view->Automation().Element());
    IUnknown* pattern = nullptr;
    ASSERT_EQ(element->GetPatternProvider(UIA_TextPatternId, &pattern), S_OK);
    Held<IUnknown> heldPattern(pattern);
    Held<ITextProvider> textPattern;
    pattern->QueryInterface(__uuidof(ITextProvider), reinterpret_cast<void**>(textPattern.out()));
    Held<ITextRangeProvider> range;
    ASSERT_EQ(textPattern->get_DocumentRange(range.out()), S_OK);
    EXPECT_EQ(Text(range.get()), L"short lived\r\n");

    DestroyWindow(window->hwnd);
    const auto gone = static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
    VARIANT value;
    EXPECT_EQ(element->GetPropertyValue(UIA_NamePropertyId, &value), gone);
    Held<ITextRangeProvider> after;
    EXPECT_EQ(textPattern->get_DocumentRange(after.out()), gone);
    BSTR read = nullptr;
    EXPECT_EQ(range->GetText(-1, &read), gone);
    int moved = 0;
    EXPECT_EQ(range->Move(TextUnit_Word, 1, &moved), gone);
    EXPECT_EQ(range->Select(), gone);
}

TEST_F(UiaProviderTest, NoticesFollowAppendsAndSelectionsAtMostTenTimesASecond) {
    ViewAutomation& automation = View().Automation();
    Add(u"first\n");
    Serve(3 * view::kNoticeMs);
    const int64_t texts = automation.TextNotices();
    const int64_t selections = automation.SelectionNotices();

    const ULONGLONG start = GetTickCount64();
    for (int i = 0; i < 50; ++i) Add(u"[From 10.0.0.7]\tline\n");
    const ULONGLONG took = GetTickCount64() - start;
    // The last change is told too, once its time has come.
    Serve(3 * view::kNoticeMs);
    const int64_t told = automation.TextNotices() - texts;
    EXPECT_GE(told, 1);
    EXPECT_LE(told, static_cast<int64_t>(took / view::kNoticeMs) + 2) << took << " ms";
    // Each append put the caret at the end, which is not told as if the user had moved it.
    EXPECT_EQ(automation.SelectionNotices() - selections, 0);
    EXPECT_EQ(TakeAccessChanges(View().Model()).insertedFrom, -1) << "nothing left untold";

    View().Select(0, 5);
    UpdateWindow(text_->hwnd);
    Serve(3 * view::kNoticeMs);
    EXPECT_EQ(automation.TextNotices() - texts, told);
    EXPECT_EQ(automation.SelectionNotices() - selections, 1);
}

// A core whose clients listen when told to, and whose notifications are kept.
bool clientsListen = true;
std::vector<std::wstring> notified;

BOOL WINAPI FakeClientsAreListening() { return clientsListen ? TRUE : FALSE; }

HRESULT WINAPI FakeRaiseNotificationEvent(IRawElementProviderSimple*, int kind, int processing,
                                          BSTR text, BSTR activity) {
    EXPECT_EQ(kind, kUiaNotificationKindItemAdded);
    EXPECT_EQ(processing, kUiaNotificationProcessingAll);
    EXPECT_EQ(std::wstring(activity), L"NewLines");
    notified.emplace_back(text, SysStringLen(text));
    return S_OK;
}

TEST_F(UiaProviderTest, NewLinesAreAnnouncedWhileTheViewHasTheFocusAndOnlyWhileClientsListen) {
    // Wine has no notification events: the element's calls go to a core of the test's own.
    static UiaCore core = Uia();
    core.clientsAreListening = FakeClientsAreListening;
    core.raiseNotificationEvent = FakeRaiseNotificationEvent;
    ViewAutomation& automation = View().Automation();
    automation.UseCore(core);
    SetForegroundWindow(window_->hwnd);
    SetFocus(text_->hwnd);
    ASSERT_EQ(GetFocus(), text_->hwnd);
    notified.clear();
    const int64_t announced = automation.Announcements();
    const ULONGLONG wait = 2 * view::kSummaryGapMs;

    // Due, and not raised while no client listens.
    clientsListen = false;
    Add(u"[From 10.0.0.7]\tunheard\n");
    ServeUntil([&] { return automation.Announcements() > announced; }, wait);
    EXPECT_EQ(automation.Announcements(), announced + 1);
    EXPECT_TRUE(notified.empty());

    // A line at a calm pace is told itself, after its turn has come.
    clientsListen = true;
    Add(u"[From 10.0.0.7]\tabc\n");
    ServeUntil([] { return !notified.empty(); }, wait);
    EXPECT_EQ(notified, std::vector<std::wstring>{L"[From 10.0.0.7]\tabc"});

    // Many lines are counted in one notification.
    const ULONGLONG start = GetTickCount64();
    for (int i = 0; i < 50; ++i) Add(u"[From 10.0.0.7]\tline\n");
    ServeUntil([] { return notified.size() > 1; }, wait);
    EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(view::kAnnounceGapMs) - 100)
        << "a second after the line before";
    EXPECT_EQ(notified, (std::vector<std::wstring>{L"[From 10.0.0.7]\tabc", L"50 new lines"}));
    Serve(3 * view::kNoticeMs);
    EXPECT_EQ(notified.size(), 2u) << "one count for all of them";

    // Without the focus nothing is due.
    SetFocus(nullptr);
    const int64_t focused = automation.Announcements();
    Add(u"[From 10.0.0.7]\tunfocused\n");
    Serve(view::kAnnounceGapMs + 3 * view::kNoticeMs);
    EXPECT_EQ(automation.Announcements(), focused);
    EXPECT_EQ(notified.size(), 2u);
    automation.UseCore(Uia());
}

TEST_F(UiaProviderTest, WhileClientsListenTheScrollBarFollowsAFloodOncePerNotice) {
    // The system tells clients of each change of the bar's value (Wine tells none): the
    // changes a client could see are the values read after each line.
    static UiaCore core = Uia();
    core.clientsAreListening = FakeClientsAreListening;
    View().Automation().UseCore(core);
    const HWND hwnd = text_->hwnd;
    // A flood of lines of one row each, a pass of the event loop after each, as the program
    // drains them; how often the bar's value changed.
    const auto flood = [&](int lines) {
        int changes = 0;
        int value = ScrollBarInfo(hwnd, SB_VERT).nPos;
        for (int i = 0; i < lines; ++i) {
            Add(u"[From 10.0.0.7]\tline\n");
            RunSystemFor(1);
            const int now = ScrollBarInfo(hwnd, SB_VERT).nPos;
            changes += now != value ? 1 : 0;
            value = now;
        }
        return changes;
    };
    constexpr int kLines = 100;
    // More than a page first, so that from then on each line moves the view.
    clientsListen = false;
    std::u16string page;
    for (int i = 0; i < 40; ++i) page += u"[From 10.0.0.7]\tline\n";
    Add(page);

    EXPECT_EQ(flood(kLines), kLines) << "without a client, each line moves the bar";

    clientsListen = true;
    const ULONGLONG start = GetTickCount64();
    const int changes = flood(kLines);
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_LE(changes, static_cast<int>(took / view::kNoticeMs) + 2) << took << " ms";
    // Once the flood stops, the bar stands where the view is: at the end.
    Serve(3 * view::kNoticeMs);
    const SCROLLINFO bar = ScrollBarInfo(hwnd, SB_VERT);
    EXPECT_EQ(bar.nPos, ScrollBarOf(View().Model()).value);
    EXPECT_EQ(bar.nPos + static_cast<int>(bar.nPage), bar.nMax + 1) << "at the end";
    // The user's own scrolling moves it at once.
    SendMessageW(hwnd, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(ScrollBarInfo(hwnd, SB_VERT).nPos, 0);
    View().Automation().UseCore(Uia());
}

// Wine's client side: of the core's client functions, Wine 8 answers these.
struct UiaClient {
    HRESULT(WINAPI* nodeFromHandle)(HWND, HUIANODE*) = nullptr;
    HRESULT(WINAPI* getPropertyValue)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
    BOOL(WINAPI* nodeRelease)(HUIANODE) = nullptr;
};

UiaClient LoadClient() {
    UiaClient client;
    HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
    auto find = [module](const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    find("UiaNodeFromHandle", client.nodeFromHandle);
    find("UiaGetPropertyValue", client.getPropertyValue);
    find("UiaNodeRelease", client.nodeRelease);
    return client;
}

// What a client reads of the element behind hwnd, as a client does: from a thread of its own
// in the multithreaded apartment.
struct ClientView {
    HRESULT found = E_FAIL;
    std::wstring name;
    LONG controlType = 0;
};

ClientView ReadAsClient(HWND hwnd) {
    ClientView view;
    const UiaClient client = LoadClient();
    if (!client.nodeFromHandle || !client.getPropertyValue || !client.nodeRelease) return view;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HUIANODE node = nullptr;
    view.found = client.nodeFromHandle(hwnd, &node);
    if (node) {
        VARIANT value;
        VariantInit(&value);
        if (client.getPropertyValue(node, UIA_NamePropertyId, &value) == S_OK &&
            value.vt == VT_BSTR) {
            view.name = value.bstrVal;
        }
        VariantClear(&value);
        if (client.getPropertyValue(node, UIA_ControlTypePropertyId, &value) == S_OK &&
            value.vt == VT_I4) {
            view.controlType = value.lVal;
        }
        client.nodeRelease(node);
    }
    CoUninitialize();
    return view;
}

TEST_F(UiaProviderTest, WinesClientSideFindsTheDocumentThroughWmGetObject) {
    EXPECT_NE(SendMessageW(text_->hwnd, WM_GETOBJECT, 0, UiaRootObjectId), 0);
    const int64_t broughtOver = CallsBroughtOver();
    ClientView view;
    std::atomic<bool> done{false};
    std::thread client([&] {
        view = ReadAsClient(text_->hwnd);
        done = true;
    });
    ServeUntil([&] { return done.load(); }, 10000);
    client.join();
    EXPECT_EQ(view.found, S_OK);
    EXPECT_EQ(view.name, L"Messages");
    EXPECT_EQ(view.controlType, kUiaDocumentControlTypeId);
    // COM kept to the element's apartment: every call came on the main thread.
    EXPECT_EQ(CallsBroughtOver(), broughtOver);

    // The window and the buttons leave it to the system, which makes its own elements of them
    // (Wine 8 makes none: its client side finds no element there).
    Gadget* button = CreateButton(u"Exit", 0, 210, 80, 24, window_);
    EXPECT_EQ(SendMessageW(window_->hwnd, WM_GETOBJECT, 0, UiaRootObjectId), 0);
    EXPECT_EQ(SendMessageW(button->hwnd, WM_GETOBJECT, 0, UiaRootObjectId), 0);
}

constexpr char kProbeVariable[] = "HARKENWIRE_UIA_PROBE_WINDOW";

TEST_F(UiaProviderTest, AnotherProcessFindsTheDocumentThroughWmGetObject) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_filter=UiaProbe.ReadsTheDocumentOfTheWindowNamed";
    const std::string window = std::to_string(reinterpret_cast<uintptr_t>(text_->hwnd));
    SetEnvironmentVariableA(kProbeVariable, window.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    SetEnvironmentVariableA(kProbeVariable, nullptr);
    ServeUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
}

// The other process of the test above.
TEST(UiaProbe, ReadsTheDocumentOfTheWindowNamed) {
    const char* window = getenv(kProbeVariable);
    if (!window) GTEST_SKIP() << "run by AnotherProcessFindsTheDocumentThroughWmGetObject";
    const ClientView view =
        ReadAsClient(reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(window))));
    EXPECT_EQ(view.found, S_OK);
    EXPECT_EQ(view.name, L"Messages");
    EXPECT_EQ(view.controlType, kUiaDocumentControlTypeId);
}

}  // namespace
