/*
 * Draws a developer overlay for jumping between levels, unlocking, completing and resetting them,
 * and opening side windows. Update drives it: it builds the canvas the first time developer mode
 * is on, shows or hides it with that mode, reads taps and then calls Refresh. Button handlers
 * change LevelMgr or the field strings and leave the labels alone; Refresh notices the changed
 * values and redraws the affected texts. Moving to another level also goes through RestartPlay,
 * which ends the running play and starts the new one.
 */
#include "Levels/RuntimeLevelCheatOverlay.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Services/Analytics/SDKBundle.h"
#include "UI/Framework/DragMover.h"
#include "UI/Framework/UIBuilder.h"
#include "UI/Screens/SideWindows.h"

ENG_REGISTER_COMPONENT(RuntimeLevelCheatOverlay)

namespace {

// Above every window layer.
constexpr int SORTING_ORDER = 30000;
// The density at which one canvas unit is one pixel.
constexpr float DENSITY_UNIT = 160.0f;
constexpr std::int32_t ALL_LEVELS = 999;

constexpr float TITLE_SIZE = 18.0f;
constexpr float HELP_SIZE = 14.0f;
constexpr float BUTTON_SIZE = 16.0f;
constexpr float MARGIN = 10.0f;
constexpr float ROW_H = 40.0f;

const glm::vec4 OVERLAY_PANEL{0.11f, 0.12f, 0.15f, 0.97f};
const glm::vec4 HELP_BOX{0.20f, 0.22f, 0.27f, 1.0f};
const glm::vec4 BUTTON{0.26f, 0.30f, 0.37f, 1.0f};
const glm::vec4 GO{0.20f, 0.45f, 0.75f, 1.0f};
const glm::vec4 DANGER{0.70f, 0.27f, 0.27f, 1.0f};
const glm::vec4 WINDOWS{0.33f, 0.52f, 0.25f, 1.0f};
const glm::vec4 FIELD{0.97f, 0.97f, 0.95f, 1.0f};
const glm::vec4 OVERLAY_INK{0.12f, 0.12f, 0.14f, 1.0f};
const glm::vec4 TEXT{0.93f, 0.94f, 0.96f, 1.0f};
const glm::vec4 MUTED{0.70f, 0.73f, 0.78f, 1.0f};

// Indexed by field number: 0 is the level field, 1 the highest-level field.
constexpr const char* PLACEHOLDERS[2] = {"Enter a level number", "Enter the highest level"};

// Indices into m_shown, which keeps the text last drawn for each part. SHOWN_COUNT sizes that
// vector, so it has to stay last.
enum Shown { STATUS, LEVEL, MAX_LEVEL, HELP, SHOWN_COUNT };

eng::Label& AddText(eng::Transform& parent, const char* name, RuntimeLevelCheatOverlay::Rect place, float size,
                    glm::vec4 colour, eng::TextAnchor alignment, bool bold = false, bool wrap = false)
{
    eng::RectTransform& rect = UIBuilder::Rect(parent, name, place.x, place.y, place.width, place.height);
    return UIBuilder::Text(rect, size, colour, alignment, bold, wrap);
}

// Where a rectangle placed from the top-left corner of the screen now is (it may have been dragged).
glm::vec2 TopLeftOf(const eng::RectTransform& rect)
{
    // anchoredPosition locates the pivot with y pointing up, while the result has y pointing down.
    // A 100 by 40 rectangle with its pivot at (0.5, 0.5) and position (60, -30) gives x = 60 - 50
    // = 10 and y = 30 - 20 = 10.
    const glm::vec2 size = rect.size();
    return {rect.anchoredPosition().x - rect.pivot().x * size.x,
            -rect.anchoredPosition().y - (1.0f - rect.pivot().y) * size.y};
}

// Accepts null, and touches the object just when its state differs, because Refresh calls this
// every frame.
void SetActive(eng::RectTransform* rect, bool active)
{
    if (rect && rect->gameObject().activeSelf() != active) {
        rect->gameObject().SetActive(active);
    }
}

}  // namespace

// A density of 240 gives 1.5, and 480 would give 3 but is held at 2. An unknown density, reported
// as zero or less, gives 1.
float RuntimeLevelCheatOverlay::Scale(float density)
{
    const float dpi = density <= 0.0f ? DENSITY_UNIT : density;
    return std::clamp(dpi / DENSITY_UNIT, 1.0f, 2.0f);
}

// Turns typed text into a level number of at least 1: " +12 " gives 12, while "0" and "-5" both
// give 1. Empty text, "12a" and a number too large for 32 bits give nothing.
std::optional<std::int32_t> RuntimeLevelCheatOverlay::ParseLevel(std::string_view text)
{
    // isspace is undefined for negative values, so bytes above 127 need the cast.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    // from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr has to reach the end for the
    // whole text to count as a number.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return std::max(value, 1);
}

std::optional<std::int32_t> RuntimeLevelCheatOverlay::FieldLevel(std::string_view text)
{
    const auto level = ParseLevel(text);
    if (!level) {
        spdlog::warn("[关卡作弊] 关卡号无效");
    }
    return level;
}

// Keeps the overlay alive across scene loads, along with the canvas built beneath it.
void RuntimeLevelCheatOverlay::Awake() { eng::World::Get().DontDestroyOnLoad(&gameObject()); }

void RuntimeLevelCheatOverlay::Start()
{
    if (Quorzy::SDKBundle::IsEnableDevMode()) {
        Build();
    }
}

// Drops the button bindings, whose actions hold a pointer to this component.
void RuntimeLevelCheatOverlay::OnDestroy() { m_bindings.clear(); }

void RuntimeLevelCheatOverlay::Update()
{
    // The mode is read every frame, so the overlay can appear after Start or disappear later.
    // Switching it off hides the canvas without destroying it, and switching it on again shows the
    // same one.
    const bool dev = Quorzy::SDKBundle::IsEnableDevMode();
    if (dev && !m_built) {
        Build();
    }
    if (eng::GameObject* canvas = m_canvasGo.Get(); canvas && canvas->activeSelf() != dev) {
        canvas->SetActive(dev);
    }
    if (!dev) {
        return;
    }
    // Set again each frame, so a change of screen density takes effect without a rebuild.
    if (eng::CanvasScaler* scaler = m_scaler.Get()) {
        scaler->scaleFactor = Scale(eng::Platform::ScreenDensity());
    }
    // Taps are read before Refresh, so a window toggled by a triple tap changes in the same frame.
    ReadTaps();
    Refresh();
}

void RuntimeLevelCheatOverlay::ReadTaps()
{
    if (!enableTripleTapOpen) {
        return;
    }
    // On the desktop the mouse is the finger.
    glm::vec2 at{0.0f};
    bool began = false;
    if (eng::Input::TouchCount() > 0) {
        // Just a lone finger that has newly touched down counts as a tap; a second finger landing
        // does not.
        began = eng::Input::TouchCount() == 1 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Began;
        at = eng::Input::GetTouch(0).position;
    } else if (!eng::Input::IsMobilePlatform() && eng::Input::GetMouseButtonDown(0)) {
        began = true;
        at = eng::Input::MousePosition();
    }
    // A press on the overlay's own controls is theirs: counted too, three quick presses on the floating
    // button would toggle the window a fourth time.
    if (began && !IsOnOverlay(at)) {
        // Unscaled time runs on while the game's time scale is zero, so the tap rhythm is still
        // measured in a paused game.
        OnScreenTap(static_cast<float>(eng::Time::unscaledTime()));
    }
}

void RuntimeLevelCheatOverlay::OnScreenTap(float time)
{
    if (enableTripleTapOpen && tripleTap.Tap(time)) {
        ToggleWindow();
    }
}

// True when the hit that the raycast reports belongs to this overlay's canvas. A hit on another
// canvas, no hit at all, or a canvas not yet built gives false, and the press then counts as a
// screen tap.
bool RuntimeLevelCheatOverlay::IsOnOverlay(glm::vec2 screenPosition) const
{
    eng::RaycastResult hit;
    const eng::GameObject* canvas = m_canvasGo.Get();
    return canvas && eng::EventSystem::Raycast(screenPosition, hit) && hit.canvas &&
           &hit.canvas->gameObject() == canvas;
}

void RuntimeLevelCheatOverlay::Build()
{
    // Set first, as both Start and Update rely on it: once it is true Update does not build a
    // second canvas, and Refresh is allowed to run.
    m_built = true;
    eng::GameObject* canvasGo = eng::GameObject::Create("CheatCanvas", &transform());
    m_canvasGo = canvasGo;
    canvasGo->AddComponent<eng::RectTransform>();
    auto* canvas = canvasGo->AddComponent<eng::Canvas>();
    canvas->SetSortingOrder(SORTING_ORDER);
    auto* scaler = canvasGo->AddComponent<eng::CanvasScaler>();
    // In this mode the size of everything follows scaleFactor, which Update keeps in step with the
    // screen.
    scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = Scale(eng::Platform::ScreenDensity());
    m_scaler = scaler;
    canvasGo->AddComponent<eng::GraphicRaycaster>();

    // The floating button: three bars, draggable; a tap shows or hides the window.
    eng::Button& fab = AddButton(canvasGo->transform(), "Fab", fabRect, OVERLAY_PANEL, [this] { ToggleWindow(); });
    fab.gameObject().AddComponent<DragMover>();
    m_fab = fab.gameObject().GetComponent<eng::RectTransform>();
    for (int bar = 0; bar < 3; ++bar) {
        // The bars sit at y = 17, 26 and 35: each is 4 high with a gap of 5.
        eng::RectTransform& line = UIBuilder::Rect(fab.transform(), "Bar", 15.0f, 17.0f + 9.0f * bar, 26.0f, 4.0f);
        // The bars ignore raycasts, so a press on them reaches the button underneath.
        UIBuilder::Box(line, TEXT, 12.0f).SetRaycastTarget(false);
    }

    BuildWindow(canvasGo->transform());
    m_pad = std::make_unique<NumberPad>(canvasGo->transform(), winRect.x, winRect.y);
    // Must be sized before Refresh, which indexes it.
    m_shown.assign(SHOWN_COUNT, std::string());
    Refresh();
}

// Lays the window out in rows, with y as the cursor: it starts at 72 and grows by 48, a 40-high
// row plus a gap of 8. AddButton hands back each button's label through `label`, which is reused.
// A fixed text is set at once, while a label that Refresh will rewrite is first saved in a member.
void RuntimeLevelCheatOverlay::BuildWindow(eng::Transform& canvas)
{
    eng::RectTransform& window = UIBuilder::Rect(canvas, "Window", winRect.x, winRect.y, winRect.width, winRect.height);
    UIBuilder::Box(window, OVERLAY_PANEL);
    m_window = &window;
    eng::Transform& w = window.transform();
    const float inner = winRect.width - 2 * MARGIN;

    // The title bar moves the window.
    eng::RectTransform& bar = UIBuilder::Rect(w, "TitleBar", 0.0f, 0.0f, winRect.width, 36.0f);
    UIBuilder::Box(bar, glm::vec4(1.0f, 1.0f, 1.0f, 0.06f));
    // The bar is a child of the window, so the mover is pointed at the window; otherwise the bar
    // alone would move.
    bar.gameObject().AddComponent<DragMover>()->SetTarget(&window);
    eng::Label& title =
        AddText(w, "Title", {MARGIN + 2, 0.0f, inner, 36.0f}, TITLE_SIZE, TEXT, eng::TextAnchor::MiddleLeft, true);
    Util::SetText(&title, windowTitle);
    m_status = &AddText(w, "Status", {MARGIN + 2, 40.0f, inner, 26.0f}, 15.0f, MUTED, eng::TextAnchor::MiddleLeft);

    float y = 72.0f;
    eng::Label& levelLabel =
        AddText(w, "LevelLabel", {MARGIN, y, 64.0f, ROW_H}, 15.0f, TEXT, eng::TextAnchor::MiddleLeft);
    Util::SetText(&levelLabel, "Level no.");
    m_levelField = &AddField(w, "LevelField", {80.0f, y, 84.0f, ROW_H}, 0);
    eng::Label* label = nullptr;
    AddButton(w, "Jump", {172.0f, y, 146.0f, ROW_H}, GO, [this] { OnJumpClick(); }, &label);
    m_jumpLabel = label;
    AddButton(w, "Prev", {326.0f, y, 92.0f, ROW_H}, BUTTON, [this] { OnPrevClick(); }, &label);
    Util::SetText(label, "Previous level");
    AddButton(w, "Next", {426.0f, y, 84.0f, ROW_H}, BUTTON, [this] { OnNextClick(); }, &label);
    Util::SetText(label, "Next level");

    y += 48.0f;
    eng::Label& maxLabel = AddText(w, "MaxLabel", {MARGIN, y, 64.0f, ROW_H}, 15.0f, TEXT, eng::TextAnchor::MiddleLeft);
    Util::SetText(&maxLabel, "Max level");
    m_maxLevelField = &AddField(w, "MaxLevelField", {80.0f, y, 84.0f, ROW_H}, 1);
    AddButton(w, "UnlockTo", {172.0f, y, 166.0f, ROW_H}, GO, [this] { OnUnlockToClick(); }, &label);
    m_unlockToLabel = label;
    AddButton(w, "UnlockOne", {346.0f, y, 164.0f, ROW_H}, GO, [this] { OnUnlockOneClick(); }, &label);
    m_unlockOneLabel = label;

    y += 48.0f;
    // Two gaps of 8 come off before the division. In a window 520 wide, inner is 500 and each
    // button is 484 / 3, about 161.3.
    const float third = (inner - 16.0f) / 3.0f;
    AddButton(w, "UnlockAll", {MARGIN, y, third, ROW_H}, BUTTON, [this] { OnUnlockAllClick(); }, &label);
    Util::SetText(label, "Unlock all levels");
    AddButton(w, "Complete", {MARGIN + third + 8, y, third, ROW_H}, BUTTON, [this] { OnCompleteClick(); }, &label);
    Util::SetText(label, "Complete this level");
    AddButton(w, "Reset", {MARGIN + 2 * (third + 8), y, third, ROW_H}, DANGER, [this] { OnResetClick(); }, &label);
    Util::SetText(label, "Reset level progress");

    y += 48.0f;
    // One gap of 8 here: with inner at 500 each half is 246, and the second button runs from 264
    // to 510, ending at the right margin.
    const float half = (inner - 8.0f) / 2.0f;
    AddButton(w, "SignWindow", {MARGIN, y, half, ROW_H}, WINDOWS, [this] { OnOpenWindowClick("SignWindow"); }, &label);
    Util::SetText(label, "Sign-in window");
    AddButton(
        w, "ShopWindow", {MARGIN + half + 8, y, half, ROW_H}, WINDOWS, [this] { OnOpenWindowClick("ShopWindow"); },
        &label);
    Util::SetText(label, "Items window");

    y += 48.0f;
    eng::RectTransform& help = UIBuilder::Rect(w, "HelpBox", MARGIN, y, inner, 50.0f);
    UIBuilder::Box(help, HELP_BOX);
    eng::RectTransform& helpText = UIBuilder::Fill(help.transform(), "Text", {8.0f, 8.0f, 8.0f, 8.0f});
    m_help = &UIBuilder::Text(helpText, HELP_SIZE, MUTED, eng::TextAnchor::MiddleLeft, false, true);

    // Placed from the window's bottom right corner, not from y, so it follows winRect when the
    // size changes.
    AddButton(w, "Close", {winRect.width - MARGIN - 120.0f, winRect.height - MARGIN - 32.0f, 120.0f, 32.0f}, BUTTON,
              [this] { OnCloseClick(); }, &label);
    Util::SetText(label, "Close");
}

eng::Button& RuntimeLevelCheatOverlay::AddButton(eng::Transform& parent, const char* name, Rect place, glm::vec4 colour,
                                                 std::function<void()> action, eng::Label** label)
{
    eng::Button& button =
        UIBuilder::Button(parent, name, place.x, place.y, place.width, place.height, colour, BUTTON_SIZE, label);
    // Allocated separately, so the binding keeps its address when m_bindings grows. It has to
    // outlive this call, and m_bindings owns it until OnDestroy.
    auto binding = std::make_unique<ButtonBinding>();
    binding->Bind(&button, std::move(action));
    m_bindings.push_back(std::move(binding));
    return button;
}

// A field is a button that opens the number pad, and its label shows the typed text. The returned
// label is what Refresh writes to.
eng::Label& RuntimeLevelCheatOverlay::AddField(eng::Transform& parent, const char* name, Rect place, int field)
{
    eng::Label* label = nullptr;
    AddButton(parent, name, place, FIELD, [this, field] { OpenField(field); }, &label);
    label->SetColor(OVERLAY_INK);
    label->SetFontSize(18.0f);
    // Long numbers shrink from size 18 down to 10 to fit the narrow box.
    label->SetBestFit(true, 10.0f, 18.0f);
    return *label;
}

void RuntimeLevelCheatOverlay::OpenField(int field)
{
    // The field number indexes PLACEHOLDERS below, so other values are turned away along with
    // calls made before the pad exists.
    if (!m_pad || (field != 0 && field != 1)) {
        return;
    }
    kbField = field;
    // Beside the window when there is room, else below it, else over its right part.
    const eng::RectTransform* window = m_window.Get();
    // Uses the window's present place, since dragging moves it away from winRect.
    const glm::vec2 topLeft = window ? TopLeftOf(*window) : glm::vec2(winRect.x, winRect.y);
    const eng::RectTransform* canvas = m_canvasGo ? m_canvasGo.Get()->GetComponent<eng::RectTransform>() : nullptr;
    // Without a canvas to measure, the room is made so large that the first choice fits.
    const glm::vec2 room = canvas ? canvas->size() : glm::vec2(1e6f);
    const glm::vec2 size{NumberPad::WIDTH, NumberPad::HEIGHT};
    // The 36 matches the height of the title bar, so the pad's top lines up with the bar's lower
    // edge.
    glm::vec2 at = topLeft + glm::vec2(winRect.width + 8.0f, 36.0f);
    if (at.x + size.x > room.x) {
        at = topLeft + glm::vec2(MARGIN, winRect.height + 8.0f);
        if (at.y + size.y > room.y) {
            at = topLeft + glm::vec2(winRect.width - size.x, 36.0f);
        }
    }
    // The inner max keeps the upper bound from falling below zero, which std::clamp requires. A
    // pad wider than the screen is then pinned to the left edge.
    const float x = std::clamp(at.x, 0.0f, std::max(0.0f, room.x - size.x));
    const float y = std::clamp(at.y, 0.0f, std::max(0.0f, room.y - size.y));
    m_pad->MoveTo(x, y);
    // The callback runs after this method has returned, so it captures the field number by value.
    // It stores the text and nothing more; the next Refresh sees the new string and updates the
    // labels.
    m_pad->Open(PLACEHOLDERS[field], field == 0 ? levelStr : maxLevelStr, [this, field](const std::string& text) {
        (field == 0 ? levelStr : maxLevelStr) = text;
        kbField = -1;
    });
}

// Brings the visible state in line with showWindow, LevelMgr and the two field strings. It runs
// every frame, so texts are rewritten just when their key has changed.
void RuntimeLevelCheatOverlay::Refresh()
{
    if (!m_built) {
        return;
    }
    SetActive(m_window.Get(), showWindow);
    // The pad hangs on the canvas and not on the window, so hiding the window would leave it open.
    // A kbField of -1 means that no field is being edited.
    if (!showWindow && m_pad && m_pad->IsOpen()) {
        m_pad->Close();
        kbField = -1;
    }
    if (!showWindow) {
        return;
    }
    const LevelMgr& levels = LevelMgr::Instance();
    const std::int32_t current = levels.CurrentLevel();
    // Compares the new key with the one last drawn, and calls apply just when they differ. The key
    // need not be the displayed text, but it must change whenever that text should.
    auto show = [this](Shown which, std::string now, auto apply) {
        if (m_shown[which] != now) {
            m_shown[which] = std::move(now);
            apply();
        }
    };
    // Packs both numbers into one key: levels 12 and 15 give "12|15", so a change in either
    // redraws the line. The "-" cannot match such a pair, so becoming ready also triggers a
    // redraw.
    const std::string status =
        levels.IsReady() ? fmt::format("{}|{}", current, levels.MaxUnlockedLevel()) : std::string("-");
    show(STATUS, status, [&] {
        if (levels.IsReady()) {
            Util::SetTextFormat(m_status.Get(), "Current level: {0}    Highest unlocked: {1}",
                                {fmt::to_string(current), fmt::to_string(levels.MaxUnlockedLevel())});
        } else {
            Util::SetText(m_status.Get(), "LevelMgr.Instance is not ready.");
        }
        // Redrawn under the status key, because it depends on the current level too.
        Util::SetTextFormat(m_help.Get(), "Button effect: go to the next level (from level {0} to level {1})",
                            {fmt::to_string(current), fmt::to_string(current + 1)});
    });
    // One string feeds the field and two button captions, so they change together.
    show(LEVEL, levelStr, [&] {
        if (eng::Label* field = m_levelField.Get()) {
            field->SetText(levelStr);
        }
        Util::SetTextFormat(m_jumpLabel.Get(), "Jump to level {0}", {levelStr});
        Util::SetTextFormat(m_unlockOneLabel.Get(), "Unlock level {0}", {levelStr});
    });
    show(MAX_LEVEL, maxLevelStr, [&] {
        if (eng::Label* field = m_maxLevelField.Get()) {
            field->SetText(maxLevelStr);
        }
        Util::SetTextFormat(m_unlockToLabel.Get(), "Unlock up to level {0}", {maxLevelStr});
    });
}

// Ends the running play and starts the current level. Callers must set the level in LevelMgr
// first, because it is read here, after GameOver has been sent and before GameStart.
void RuntimeLevelCheatOverlay::RestartPlay()
{
    Send::SendMsg(SendType::GameOver);
    LevelInfo& info = GeckoMgr::Instance().GetLevelInfo(LevelMgr::Instance().CurrentLevel());
    Send::SendMsg(SendType::GameStart, {&info});
}

void RuntimeLevelCheatOverlay::OnJumpClick()
{
    // Text that is not a number is logged by FieldLevel and leaves both the level and the running
    // play untouched.
    if (const auto level = FieldLevel(levelStr)) {
        LevelMgr::Instance().SetCurrentLevel(*level);
        spdlog::info("[关卡作弊] 跳转到第 {} 关", *level);
        RestartPlay();
    }
}

void RuntimeLevelCheatOverlay::OnPrevClick()
{
    LevelMgr& levels = LevelMgr::Instance();
    // Held at 1, so pressing this on level 1 restarts level 1.
    const std::int32_t level = std::max(levels.CurrentLevel() - 1, 1);
    levels.SetCurrentLevel(level);
    spdlog::info("[关卡作弊] 跳转到第 {} 关", level);
    RestartPlay();
}

void RuntimeLevelCheatOverlay::OnNextClick()
{
    LevelMgr& levels = LevelMgr::Instance();
    // LevelMgr decides which level follows, so the log reads the number back afterwards.
    levels.NextLevel();
    spdlog::info("[关卡作弊] 跳转到下一关: {}", levels.CurrentLevel());
    RestartPlay();
}

void RuntimeLevelCheatOverlay::OnUnlockToClick()
{
    // Takes the number from the highest-level field, unlike the jump and single unlock, which use
    // the level field. The running play carries on.
    if (const auto level = FieldLevel(maxLevelStr)) {
        LevelMgr::Instance().SetMaxUnlockedLevel(*level);
        spdlog::info("[关卡作弊] 最大解锁关卡设为 {}", *level);
    }
}

void RuntimeLevelCheatOverlay::OnUnlockOneClick()
{
    if (const auto level = FieldLevel(levelStr)) {
        LevelMgr::Instance().UnlockLevel(*level);
        spdlog::info("[关卡作弊] 解锁第 {} 关", *level);
    }
}

void RuntimeLevelCheatOverlay::OnUnlockAllClick()
{
    LevelMgr::Instance().SetMaxUnlockedLevel(ALL_LEVELS);
    spdlog::info("[关卡作弊] 已解锁所有关卡到 {}", ALL_LEVELS);
}

void RuntimeLevelCheatOverlay::OnCompleteClick()
{
    LevelMgr& levels = LevelMgr::Instance();
    // Read before completing, so the log names the completed level even if CompleteLevel moves the
    // current one.
    const std::int32_t level = levels.CurrentLevel();
    levels.CompleteLevel(level);
    spdlog::info("[关卡作弊] 完成第 {} 关", level);
}

void RuntimeLevelCheatOverlay::OnResetClick()
{
    LevelMgr::Instance().ResetLevels();
    spdlog::info("[关卡作弊] 已重置所有关卡进度");
}

void RuntimeLevelCheatOverlay::OnOpenWindowClick(std::string_view windowName)
{
    // The overlay sorts above the window layers, so its own window is hidden to keep it from
    // covering the one being opened.
    showWindow = false;
    SideWindows::Open(windowName);
}
