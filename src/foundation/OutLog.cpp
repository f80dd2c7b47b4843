/*
 * Mirrors engine log messages into a text file and an on-screen list. The hook set in Start runs
 * on whichever thread logs: it redacts the message, adds that thread's stack and puts both into
 * static queues guarded by one lock. Update, once a frame, first brings the overlay up to date and
 * then drains the file queue. Button presses only change the component's fields; the next Update
 * compares these and a generation counter with what was last drawn and refills the overlay when
 * they differ.
 */
#include "foundation/OutLog.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <execinfo.h>

#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "foundation/GlobalData.h"

namespace {

// The secrets' names, longest form first where one name ends another.
constexpr std::string_view kSecretNames[] = {"accesstoken", "paytoken", "token",  "password", "passwd",
                                             "pwd",         "receipt",  "secret", "pfkey",    "key"};

// The cast matters: isalnum is undefined for a negative char, which the bytes of UTF-8 text can
// be.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsQuote(char c) {
    return c == '"' || c == '\'';
}
// A value ends at a blank, a quote or one of , & ; }.
bool EndsValue(char c) {
    return IsBlank(c) || IsQuote(c) || c == ',' || c == '&' || c == ';' || c == '}';
}
// Only the text is lowered, so `name` must be given in lower case. `at` must not exceed the text's
// size, because the unsigned subtraction would wrap.
bool NameAt(std::string_view text, std::size_t at, std::string_view name) {
    if (text.size() - at < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != name[i])
            return false;
    }
    return true;
}

// Where the value of a secret named at `at` begins and ends, when a separator follows the name.
bool SecretValueAt(std::string_view text, std::size_t at, std::size_t& begin, std::size_t& end) {
    for (std::string_view name : kSecretNames) {
        if (!NameAt(text, at, name))
            continue;
        std::size_t k = at + name.size();
        // Steps over the quote that closes a JSON name. In "paytoken": "ab" with its quotes, the
        // name starts at 1, this quote is at 9, the colon at 10 and the opening quote at 12, so
        // the value found is 13 to 15.
        if (k < text.size() && IsQuote(text[k]))
            ++k;
        while (k < text.size() && IsBlank(text[k]))
            ++k;
        // Without a separator the word is ordinary text: "token expired" or "tokens=5" is left
        // alone.
        if (k >= text.size() || (text[k] != ':' && text[k] != '='))
            continue;
        ++k;
        while (k < text.size() && IsBlank(text[k]))
            ++k;
        if (k < text.size() && IsQuote(text[k]))
            ++k;
        std::size_t v = k;
        while (v < text.size() && !EndsValue(text[v]))
            ++v;
        // An empty value counts as no match. Whenever this function returns true, `end` therefore
        // lies beyond `at`, which keeps the loop in RedactSecrets moving forward.
        if (v == k)
            continue;
        begin = k;
        end = v;
        return true;
    }
    return false;
}

// The stack of the calling thread, one frame per line, without this function's own frame.
std::string CaptureStackTrace() {
    // Deeper stacks lose their outermost frames, since backtrace fills the array from the
    // innermost call outwards.
    constexpr int kFrames = 32;
    void* frames[kFrames];
    const int count = backtrace(frames, kFrames);
    char** symbols = backtrace_symbols(frames, count);
    // backtrace_symbols gives null when it cannot get memory; the message is then kept with an
    // empty trace.
    if (!symbols)
        return {};
    std::string trace;
    for (int i = 1; i < count; ++i) {
        if (!trace.empty())
            trace.push_back('\n');
        trace += symbols[i];
    }
    // The array and its strings are one malloc block, so a single free releases them all, and only
    // after the strings have been copied.
    std::free(symbols);
    return trace;
}

// Screen list layout, in canvas pixels from the top-left corner.
constexpr float kLineHeight = 22.0f;
// Leaves 4 pixels below the 30 pixel high switch button.
constexpr float kListTop = 34.0f;
constexpr float kListWidth = 1200.0f;
constexpr float kDetailHeight = 400.0f;

// Callers count y downwards from the top edge, while the anchored position counts upwards, hence
// the minus sign: a y of 66 becomes -66. Where no layer is called "UI", the object keeps the layer
// it has.
engine::RectTransform* PlaceTopLeft(engine::GameObject& object, float x, float y, float width, float height) {
    auto* rect = object.AddComponent<engine::RectTransform>();
    rect->SetAnchorMin({0.0f, 1.0f});
    rect->SetAnchorMax({0.0f, 1.0f});
    rect->SetPivot({0.0f, 1.0f});
    rect->SetSizeDelta({width, height});
    rect->SetAnchoredPosition({x, -y});
    if (const int ui = engine::Layers::NameToLayer("UI"); ui >= 0)
        object.SetLayer(ui);
    return rect;
}

// Overflow keeps a long message on one row instead of wrapping it into the rows below.
engine::Text* AddLabel(engine::GameObject& object, std::string text) {
    auto* label = object.AddComponent<engine::Text>();
    label->SetSupportRichText(false);  // log lines are shown as they were written
    label->SetFontSize(16);
    label->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    label->SetText(std::move(text));
    return label;
}

// A button of the overlay: a grey plate with a label child "Text".
engine::Button* AddButton(engine::GameObject& object, std::string label) {
    object.AddComponent<engine::Image>()->SetColor({0.2f, 0.2f, 0.2f, 0.8f});
    auto* button = object.AddComponent<engine::Button>();
    engine::GameObject* text = engine::GameObject::Create("Text", &object.GetTransform());
    auto* rect = text->AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with zero offsets stretch the label over the whole plate,
    // whatever its size.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetOffsetMin({0.0f, 0.0f});
    rect->SetOffsetMax({0.0f, 0.0f});
    // The label copies the plate's layer, so PlaceTopLeft must have run on the object before, as
    // it has in both callers.
    text->SetLayer(object.Layer());
    // The label ignores raycasts so that a press reaches the plate and its button.
    AddLabel(*text, std::move(label))->SetRaycastTarget(false);
    return button;
}

}  // namespace

std::string OutLog::RedactSecrets(std::string_view line) {
    // A secret's name (at the start of a word, any case), then ':' or '=' (with optional quotes and
    // blanks), then its value, which becomes "***".
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t begin = 0;
        std::size_t end = 0;
        // A name inside a longer word does not count: in "monkey=5" the "key" follows a word
        // character and the text stays as it is.
        if ((i == 0 || !IsWordChar(line[i - 1])) && SecretValueAt(line, i, begin, end)) {
            // Keeps the name, the separator and an opening quote. Scanning resumes at the
            // character that ended the value, so "password: x1, id=3" becomes "password: ***,
            // id=3".
            out.append(line.substr(i, begin - i));
            out.append("***");
            i = end;
            continue;
        }
        out.push_back(line[i]);
        ++i;
    }
    return out;
}

std::vector<std::string> OutLog::Lines() {
    std::lock_guard lock(s_Lock);
    return {mLines.begin(), mLines.end()};
}

std::vector<std::string> OutLog::StackTraces() {
    std::lock_guard lock(s_Lock);
    return {mStackTraces.begin(), mStackTraces.end()};
}

// Both screen queues change inside one locked section, which keeps entry i of one belonging to
// entry i of the other. Avoid logging in here: the call could come back through the hook while
// this thread still holds the non-recursive lock.
void OutLog::Keep(std::string line, std::string stackTrace) {
    std::lock_guard lock(s_Lock);
    // The file entry has to be built first, because the two moves below give the strings away.
    mWriteTxt.push_back(stackTrace.empty() ? line : line + "\n" + stackTrace);
    mLines.push_back(std::move(line));
    mStackTraces.push_back(std::move(stackTrace));
    // The 27th message pushes out the oldest one together with its trace.
    while (mLines.size() > kScreenLines) {
        mLines.pop_front();
        mStackTraces.pop_front();
    }
    ++s_Generation;
}

void OutLog::Start() {
    outpath = engine::Application::PersistentDataPath() + "/outLog.txt";
    std::error_code ec;
    // With the error code, a file that cannot be removed does not throw.
    std::filesystem::remove(outpath, ec);
    // The lambda captures nothing, as the queues are static. Redaction comes before Keep, so the
    // file and the overlay both get the redacted text.
    m_Hook = engine::Log::AddMessageHook([](engine::LogLevel, std::string_view message) {
        Keep(RedactSecrets(message), CaptureStackTrace());
    });
}

void OutLog::Update() {
    // Comes before the file switch is tested, so the overlay also works while the file is off.
    ShowScreenList();
    if (!GlobalData::OutLog) {
        return;
    }
    // Swapping the queue into a local vector keeps the lock short; threads that log do not wait
    // for the disk.
    std::vector<std::string> lines;
    {
        std::lock_guard lock(s_Lock);
        lines.swap(mWriteTxt);
    }
    if (lines.empty()) {
        return;
    }
    // The stream closes when Update returns, so the lines of each frame are handed to the system
    // in that frame.
    std::ofstream out(outpath, std::ios::app | std::ios::binary);
    for (const std::string& line : lines) {
        out << line << '\n';
    }
}

void OutLog::OnDestroy() {
    // Zero means no hook is installed, as when Start has not run.
    if (m_Hook != 0) {
        engine::Log::RemoveMessageHook(m_Hook);
        m_Hook = 0;
    }
    if (m_Screen)
        engine::Object::Destroy(m_Screen.Get());
}

void OutLog::OnSwitch() {
    IsButton = !IsButton;
}

void OutLog::OnPressLine(int i) {
    index = i;
    ShowDetail = true;
}

void OutLog::ShowScreenList() {
    // The overlay is hidden, not destroyed, and the m_Shown fields stay as they were. When it is
    // switched on again, it is refilled only if something changed meanwhile.
    if (!GlobalData::OutLogScreen) {
        if (m_Screen && m_Screen->ActiveSelf())
            m_Screen->SetActive(false);
        return;
    }
    if (!m_Screen)
        BuildScreen();
    if (!m_Screen->ActiveSelf())
        m_Screen->SetActive(true);
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(s_Lock);
        generation = s_Generation;
    }
    if (generation != m_ShownGeneration || IsButton != m_ShownIsButton || ShowDetail != m_ShownDetail ||
        index != m_ShownIndex) {
        // The generation is noted before FillScreen copies the queues. A message that arrives in
        // between raises the counter again and causes another refill next frame, so it is not
        // missed.
        m_ShownGeneration = generation;
        m_ShownIsButton = IsButton;
        m_ShownDetail = ShowDetail;
        m_ShownIndex = index;
        FillScreen();
    }
}

void OutLog::BuildScreen() {
    engine::Canvas* canvas = engine::Canvas::CreateRootCanvas("OutLogScreen");
    canvas->SetSortingOrder(32000);  // over every screen of the game
    m_Screen = &canvas->GetGameObject();
    engine::GameObject* toggle = engine::GameObject::Create("Switch", &canvas->GetTransform());
    PlaceTopLeft(*toggle, 0.0f, 0.0f, 200.0f, 30.0f);
    // The listener holds a Ref instead of a bare `this`, so a press after the component is gone
    // does nothing.
    engine::Ref<OutLog> self(this);
    AddButton(*toggle, kSwitchLabel)->onClick.AddListener([self] {
        if (self)
            self->OnSwitch();
    });
    // s_Generation starts at 1 and only grows, so 0 differs from it and forces the first fill.
    m_ShownGeneration = 0;
}

void OutLog::FillScreen() {
    engine::Transform& root = m_Screen->GetTransform();
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        engine::GameObject& child = root.GetChild(i)->GetGameObject();
        // Only the generated parts go; the "Switch" button stays with its listener.
        if (child.Name() == "Lines" || child.Name() == "Detail")
            engine::Object::Destroy(&child);
    }
    const std::vector<std::string> lines = Lines();
    const std::vector<std::string> traces = StackTraces();
    engine::GameObject* list = engine::GameObject::Create("Lines", &root);
    PlaceTopLeft(*list, 0.0f, kListTop, kListWidth, kLineHeight * static_cast<float>(lines.size()));
    engine::Ref<OutLog> self(this);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        engine::GameObject* line = engine::GameObject::Create("Line", &list->GetTransform());
        // Rows are 22 pixels apart and 20 high: row 3 starts at 66 and ends at 86, two pixels
        // above row 4.
        PlaceTopLeft(*line, 0.0f, kLineHeight * static_cast<float>(i), kListWidth, kLineHeight - 2.0f);
        if (!IsButton) {
            AddLabel(*line, lines[i]);
            continue;
        }
        const int at = static_cast<int>(i);
        AddButton(*line, lines[i])->onClick.AddListener([self, at] {
            if (self)
                self->OnPressLine(at);
        });
    }
    // `index` is public and may lie outside the current list, in which case no detail is drawn.
    if (ShowDetail && index >= 0 && static_cast<std::size_t>(index) < traces.size()) {
        engine::GameObject* detail = engine::GameObject::Create("Detail", &root);
        // The trace starts 8 pixels below the last row: with 26 lines at 34 + 572 + 8 = 614.
        PlaceTopLeft(*detail, 0.0f, kListTop + kLineHeight * static_cast<float>(lines.size()) + 8.0f,
                     kListWidth, kDetailHeight);
        AddLabel(*detail, traces[static_cast<std::size_t>(index)])
            ->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
    }
}
