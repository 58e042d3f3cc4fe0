// UI Automation as the window layer uses it. mingw-w64's headers declare the element provider
// and the property ids, but neither the text pattern's interfaces nor the ids of control types,
// events and text attributes; those are declared here as the system defines them. The core's
// functions are looked up in uiautomationcore.dll at run time, since mingw-w64 ships no import
// library for it. Only files of this folder include it.
#pragma once

#include "platform/gui/win32/windows_api.h"

#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

// uiautomationcoreapi.h names a parameter `new`, a keyword in C++: while it is read, the name is
// an ordinary one.
#define new new_
#include <uiautomationcoreapi.h>
#undef new

constexpr CONTROLTYPEID kUiaDocumentControlTypeId = 50030;
constexpr EVENTID kUiaTextSelectionChangedEventId = 20014;
constexpr EVENTID kUiaTextChangedEventId = 20015;
constexpr TEXTATTRIBUTEID kUiaIsReadOnlyAttributeId = 40015;
// UiaRaiseNotificationEvent's kind and processing: an item was added, and every such
// notification is read, in turn.
constexpr int kUiaNotificationKindItemAdded = 0;
constexpr int kUiaNotificationProcessingAll = 2;

#ifndef __ITextRangeProvider_INTERFACE_DEFINED__
#define __ITextRangeProvider_INTERFACE_DEFINED__

enum TextUnit {
    TextUnit_Character = 0,
    TextUnit_Format = 1,
    TextUnit_Word = 2,
    TextUnit_Line = 3,
    TextUnit_Paragraph = 4,
    TextUnit_Page = 5,
    TextUnit_Document = 6
};
enum TextPatternRangeEndpoint {
    TextPatternRangeEndpoint_Start = 0,
    TextPatternRangeEndpoint_End = 1
};
enum SupportedTextSelection {
    SupportedTextSelection_None = 0,
    SupportedTextSelection_Single = 1,
    SupportedTextSelection_Multiple = 2
};
struct UiaPoint {
    double x;
    double y;
};

// mingw-w64 takes the interface ids from __CRT_UUID_DECL, as __uuidof gives them.
struct ITextRangeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                                       ITextRangeProvider* target,
                                                       TextPatternRangeEndpoint targetEndpoint,
                                                       int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value,
                                                    BOOL backward, ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute,
                                                        VARIANT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint,
                                                         TextUnit unit, int count, int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                        TextPatternRangeEndpoint targetEndpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) = 0;
};
__CRT_UUID_DECL(ITextRangeProvider, 0x5347ad7b, 0xc355, 0x46f8, 0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58,
                0x2f, 0x63)

struct ITextProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                                     ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point,
                                                     ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_SupportedTextSelection(SupportedTextSelection* result) = 0;
};
__CRT_UUID_DECL(ITextProvider, 0x3589c92c, 0x63f3, 0x4367, 0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c,
                0xf2)

#endif

// The core's functions that the view uses; each null when the system lacks it.
struct UiaCore {
    decltype(&UiaReturnRawElementProvider) returnRawElementProvider = nullptr;
    decltype(&UiaHostProviderFromHwnd) hostProviderFromHwnd = nullptr;
    decltype(&UiaRaiseAutomationEvent) raiseAutomationEvent = nullptr;
    decltype(&UiaGetReservedNotSupportedValue) getReservedNotSupportedValue = nullptr;
    BOOL(WINAPI* clientsAreListening)() = nullptr;
    HRESULT(WINAPI* disconnectProvider)(IRawElementProviderSimple*) = nullptr;  // Windows 8 on
    // Windows 10 version 1709 on: (element, kind, processing, text, activity id).
    HRESULT(WINAPI* raiseNotificationEvent)
    (IRawElementProviderSimple*, int, int, BSTR, BSTR) = nullptr;
};

// The core, loaded on the first call; every pointer null when it cannot be loaded. Any thread.
const UiaCore& Uia();
