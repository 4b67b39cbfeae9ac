// The one window of VELORA: it owns every control and the state groups; its routines live beside their
// subsystems (app/, core/, files/, chart/, links/), one file per subsystem.
#pragma once

#include "app/Prompts.h"
#include "app/form_controls.h"
#include "app/form_options.h"
#include "app/ini_file.h"
#include "chart/ShotChart.h"
#include "chart/layout_figures.h"
#include "chart/mouse_tools.h"
#include "chart/range_logic.h"
#include "chart/range_controller.h"
#include "chart/tool_runner.h"
#include "core/readout_state.h"
#include "core/shot_grid.h"
#include "core/shot_session.h"
#include "core/stats_trend.h"
#include "core/units.h"
#include "files/shot_files.h"
#include "files/import_load.h"
#include "files/shot_filter.h"
#include "links/BleLink.h"
#include "links/SerialLink.h"
#include "links/meter_protocol.h"
#include "links/shot_intake.h"

#include <QDateTime>
#include <QEvent>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class StatsView;
class QPainter;
class QImage;
struct ChartMouseEvent;
struct LoadedShotFile;
struct SeriesSnapshot;
enum class ChartAxisId;

class TForm1 : public QMainWindow, public FormControls {
    Q_OBJECT

public:
    explicit TForm1(FormOptions options = {});
    ~TForm1() override;

    // ---- Application frame (start-up, messages, log, close) ----
    void Log(const QString& text); // any thread
    QString SettingsPath() const { return settingsPath; }
    IniFile Settings() const { return IniFile(settingsPath); }
    Prompts& prompts() { return *promptsImpl; }
    // Runs `action` on the window's thread after the current event, unless closing has begun by then.
    void Queue(std::function<void()> action);

    // ---- Shot series and statistics (the shots themselves live in session) ----
    ShotSession& shotSession() { return session; }
    const ShotSession& shotSession() const { return session; }
    int CountNumericLines() const;
    void SyncSeriesFromMemo(bool metric);
    void RebuildFromSeries();
    void ButtonClearClick();
    void UpdateRangeReadout();
    // The grid's texts: the whole shown series, or the A-B range while it is on.
    GridTexts CurrentGridTexts() const;

    // ---- Units and number formats bound to the controls ----
    UnitState Units() const;

    // ---- Read-out panel ----
    void Edit1Change();
    void CheckBox1Click();
    void TogglePowerFactorIpsc();
    void TogglePowerFactorPlain();
    void Label16MouseEnter();
    void Label17MouseEnter();
    void Label18MouseEnter();


    // ---- Shot intake ----
    // One slice: adds waiting lines for a bounded time and posts another drain for the rest.
    void DrainPendingShots();
    // `arrived`: when the line came in (a drain stamps its lines with the time it began).
    void AddShot(const QString& line, const QDateTime& arrived = QDateTime::currentDateTime());
    // Pausing or resuming empties the queue and the half-received Bluetooth LE line.
    void SetIntakePaused(bool paused, bool purgePort);
    ShotIntake& shotIntake() { return intake; }
    const ReadoutState& readoutState() const { return readout; }
    ReadoutState& readoutState() { return readout; }
    bool ShuttingDown() const { return shuttingDown.load(); }

    // ---- Serial link (the device and its reader live in serialLink) ----
    SerialLink& serial() { return serialLink; }
    const QTimer& portReopenWait() const { return reopenPortTimer; }
    void ListComPorts();
    bool OpenSerialPort(bool interactive);
    void CloseSerialPort();
    void Button1Click();
    bool SelectPortByName(const QString& name);

    // ---- Bluetooth LE link (the stack, device and state machine live in bleLink) ----
    BleLink* ble() const { return bleLink.get(); }
    const QTimer& bleAutoConnectWait() const { return bleAutoConnectTimer; }
    void ShowBlePanel(bool visible, bool save);

    // ---- Shot files ----
    void ShowFileFormat();
    void ToggleFileFormat();
    void ButtonSaveClick();
    void Button2Click();
    // LOAD's merge of loaded shot texts (with their times, when the file gives them) into the list; `status`
    // gives the status line from (filtered, added, total).
    void AddLoadedTexts(const QStringList& loaded, const QList<QDateTime>& loadedTimes,
                        const std::function<QString(bool, qsizetype, qsizetype)>& status);
    void AutosaveShot(const QString& text);
    void ResetAutosave(bool clearBase);
    void FilterMemo();
    // The shots become the values the texts give; `times` pairs with those values (see
    // SeriesValuesWithTimes).
    void ReplaceSeriesFromTexts(const QStringList& texts, const QList<QDateTime>& times);
    // Throws std::runtime_error naming the file and the reason when it cannot be written.
    void WriteAutosaveFile(const QStringList& texts, const QString& path);
    ShotFileView CurrentShotFileView() const;

    // ---- Chart view, range, interaction, tools, image, layout ----
    ShotChart& shotChart() { return chart; }
    const ShotChart& shotChart() const { return chart; }
    const LayoutFigures& layoutFigures() const { return figures; }
    void ShowAllShots();
    void UpdateShotAxisRange(bool repaint);
    void UpdateBarWidth(bool repaint);
    void FitVelocityAxis(double margin);
    void ApplyVelocityAutoMode();
    void Chart1GetAxisLabel(ChartAxisId axis, double value, QString& text);
    bool ResultMode() const;
    RangeController& rangeController() { return range; }
    ToolRunner& toolRunner() { return tools; }
    ShotFiles& shotFiles() { return files; }
    const ShotFiles& shotFiles() const { return files; }
    const ToolRunner& toolRunner() const { return tools; }
    const RangeController& rangeController() const { return range; }
    QPoint MarkerPixel(const QPointF& marker) const; // clamped into the plot
    void CenterViewOnRange();
    void EnterResultView();
    void CycleRange();
    bool CutToRange(bool nand, bool cut);
    // Chart interaction (chart/FormInteraction.cpp)
    void FormKeyDown(QKeyEvent* event);
    void Chart1MouseDown(const ChartMouseEvent& event);
    void Chart1MouseMove(const ChartMouseEvent& event);
    void Chart1MouseUp(const ChartMouseEvent& event);
    int HitMarker(int x, int y) const;
    bool InsideRangeBox(int x, int y) const;
    void ShowHoverReadout(int x, int y);
    void RequestTool(int toolId);
    void RunToolMessage(int toolId);
    void RefreshShots();
    void SetLayoutBaseHeight(bool withBlePanel);
    // Statistics image (chart/FormStatsImage.cpp)
    void ExportStatsImage();
    QImage RenderStatsImage(); // the picture the file gets, also for a look without saving
    // Statistics window (chart/FormStatsView.cpp): Ctrl+I or a double-click on the statistics grid opens it.
    void OpenStatsView();
    StatsView* OpenedStatsView() const;
    // The strings window (chart/FormStrings.cpp): Ctrl+L or the STRINGS button opens it.
    void OpenStringsWindow();

    // ---- Preferences and control tips (app/FormPreferences.cpp, chart/FormLayout.cpp) ----
    void OpenPreferences(); // Ctrl+, or the preferences button
    QString ControlTip(const QWidget* control) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override; // maximize and restore lay the window out once more
    void keyPressEvent(QKeyEvent* event) override;

private:
    // ---- The weight box's reading and the question about unsaved shots ----
    // The weight box's number in the display unit: as typed when it reads as a weight, else the last read.
    QString WeightText() const;
    // The edit of the weight box ended (Enter, focus gone): a weight it holds is the one a later slip falls
    // back to.
    void Edit1Exit();
    // Before CLEAR or the close: Save / Discard / Cancel while live shots are in no file (never with autosave
    // on); false when the shots must stay.
    bool ConfirmUnsavedShots(bool closing);

    // ---- Preferences and control tips (app/FormPreferences.cpp, chart/FormLayout.cpp) ----
    // What each control does and its key, from one table.
    void ShowControlTips();
    // The window takes up keys the preferences wrote, each by the routine that reads it at start-up.
    void ApplyPreferenceChanges(const QList<IniWrite>& writes);
    // The window's way to the preferences: a small button in a free place of the top row and Ctrl+,.
    void CreatePreferencesControls();


    // ---- Application frame (start-up, messages, log, close) ----
    void FormCreate();
    void FormClose();

    // ---- Shot series and statistics (the shots themselves live in session) ----
    // The one replacement of the shots: list, series, times, chart points, statistics and read-out, from
    // display-unit values and their m/s series; `times` pairs with the values or is ignored.
    void ReplaceShots(const QList<double>& display, std::vector<double> series,
                      const QList<QDateTime>& times);
    std::vector<double> SeriesOf(const QList<double>& displayValues) const;
    void ShowStatsReadout();
    GridTexts WholeGridTexts() const;
    GridTexts SelectionGridTexts(const ShownSelection& inside) const;
    void Memo1Change();

    // ---- Units and number formats bound to the controls ----
    double ToDisplayVelocity(double mps) const { return ::ToDisplayVelocity(mps, Units()); }
    double FromDisplayVelocity(double x) const { return ::FromDisplayVelocity(x, Units()); }
    double DisplayFactor() const { return VelocityFactor(Units().metric, readout.largeUnits()); }
    double EnergyUnitStep(double joules) const;
    // Joules from the typed weight and a mean of squared display velocities.
    double ScreenEnergyJoules(double meanSquare) const;

    // ---- Read-out panel ----
    void UpdateUnitCaptions();
    void UpdateEnergyReadout();
    void UpdateAverageEnergyReadout();
    void RefreshEnergyReadouts();
    // The read-out's masks, modes, units and typed weight, for the texts of its figures.
    ReadoutContext CurrentReadoutContext() const;
    // The list holds other values than the series it mirrors (a hand edit, or lines the log cut took).
    bool ListOutOfStep() const;
    void FitLabelFont(QLabel* label, const QString& text);
    void FitLabelFont(QLabel* label);
    bool ParseWeight(bool metric, bool mix, bool save);
    void ShowWeightInEdit(bool save);
    void SaveWeight();
    void LoadWeight();
    void ShowZeroReadout();

    // ---- Shot intake ----
    // Producer side, any thread: tells the window that lines wait (when the window still takes them).
    void PostShotsReady();
    void ReportDroppedMeterLines();
    // A meter line that is not blank but holds no velocity: logged in the list and counted in the status
    // line.
    void RefuseMeterLine(const QString& refusal);

    // ---- Serial link (the device and its reader live in serialLink) ----
    void SetupSerialLink();
    // OPEN/CLOSE and the port box as the link stands: closed, open, or waiting for a device that went away.
    void ShowSerialState();
    // The device went away, came back, or the wait ended: the status line, the list's log and the controls.
    void ReportSerialGap(const SerialGap& gap);
    void StartReadThread();
    void StopReadThread();
    bool ReopenLastPort();
    void PurgeSerialInput();

    // ---- Bluetooth LE link (the stack, device and state machine live in bleLink) ----
    void LoadLastDevice();
    void CheckBox4Click();
    void ButtonBTClick();
    void BleAutoConnect();
    void BleDisconnect();
    void ResetIndicatorOnMouseMove();
    void SetupBluetooth();
    void DetachBluetoothEvents();
    void TearDownBluetooth();
    void SCANClick();
    void CONNECTClick();
    // `fresh`: the person (or the start) asked, so autosave starts afresh; a reconnection keeps its backlog.
    void ConnectBle(bool fresh);
    void DeviceDisconnect();
    void SaveLastDevice();

    // ---- Shot files ----
    void InitFileSettings();
    void LoadFileFormat();
    void LoadShotFilter();
    // Reads a device file and asks which string to take when it holds several; a refusal is shown.
    DeviceStrings ChooseDeviceStrings(const QString& path, const QString& caption);
    // LOAD of a file LoadShotFile read: a refusal shown, a device file's strings asked for, the shots merged.
    void LoadReadFile(const QString& path, const LoadedShotFile& file);
    void NormalizeFilterSettings();
    void ShowLoadedRange(); // the chart view after LOAD
    QList<int> CollectRangePoints() const;
    FileLocations ShotFileLocations() const;

    // ---- Chart view, range, interaction, tools, image, layout ----
    void ResetRangeState(); // the values CLEAR, "AB RESET" and a confirmed cut return to
    // The shown values inside the A-B range.
    ShownSelection RangeSelection() const;
    void ClearProcessingStatus();
    // The statistics image's figures: the grid's, the median, the CV and the weight.
    StatsImageFigures CurrentStatsImageFigures() const;
    void SetupChart();
    void LoadChartSettings();
    void ResetChartAxes();
    void RestoreFrozenAxes();
    void ResetChartAxesToDefault();
    double ViewWidth() const;
    void SpeedButton1Click(); // X0
    void SpeedButton2Click(); // XN
    void SpeedButton4Click(); // +
    void SppeButton3Click();  // -
    void CheckBoxScrollClick();
    void CheckBoxAutoClick();
    void CheckBoxAuto50Click();
    // A-B range (chart/FormRange.cpp)
    bool RangeReset();
    void EnsureMarkers();
    void FitMarkersToData();
    QString RangeModeText() const;
    QString MarkerText() const;
    bool InRange(int index, double x, double y, const std::vector<double>& source) const;
    void UpdateRangeRecord(); // after a marker change
    void ApplyRangeView(bool applyWidth, bool keep, double width);
    void ShowRangeStatus(const QString& text);
    void KeepViewWidth(bool keep, double width);
    void RefitVelocityForRange();
    void EmptyRangeView();
    void RestoreSavedView(const SavedView& saved);
    bool ConfirmRebuild(const QString& text);
    // Who took the key: the application-wide hook (REFRESH and FILTER run at once) or the window itself.
    enum class KeyRoute { ApplicationHook, Window };
    void RunKeyCommand(ChartKeyCommand command, KeyRoute route);
    void BeginMarkerDrag(int x, int y);
    void UpdateMarkerDrag(int x, int y);
    bool ApplyBandZoom();
    // Chart overlays (chart/FormOverlays.cpp)
    void Chart1BeforeDrawSeries(QPainter& painter);
    void Chart1AfterDraw(QPainter& painter);
    bool DrawFilterBands(QPainter& painter);
    void DrawRangeRegion(QPainter& painter);
    void DrawMarkers(QPainter& painter);
    void DrawZoomBand(QPainter& painter);
    // An edit of the shot list waits for REFRESH: the shots are taken from the list before anything adds to
    // it.
    void ApplyPendingRefresh();
    void ConnectToolButtonHovers();
    // Analysis tools (chart/FormTools.cpp)
    // SYM, CMP and dV: each saves and locks the shot list first and puts it back when it shows nothing.
    void RunResultTool(int toolId);
    std::vector<double> SourceValues() const;
    void LockForTool();
    bool RestoreSourceList();
    bool SymTool();
    bool CmpTool();
    bool DvTool(bool absolute);
    void ShowProcessingStatus();
    // The list shows plain shots again: unlocked, no result, intake running.
    void ReleaseShotList();
    // Replaces the shot list's lines as the program's own change, drawn once.
    void ReplaceMemoLines(const QStringList& lines);
    void ShowToolResult(const ToolOutcome& outcome);
    bool ShowToolOutcome(const ToolOutcome& outcome);
    void InitLayout();
    void FormResize();
    void RecordLayout(QWidget* parent);
    void ScaleControls(double fontFactor, double heightFactor, double widthFactor);
    void SpeedButton8Click();
    // Tells the open statistics window that the shots changed; it gathers them after the current event.
    void UpdateStatsView();
    // The shots the grid counts (the A-B range when it is on), in the display unit.
    StatsViewInput CurrentStatsViewInput() const;
    bool InsideStatsGrid(const QObject* watched) const;
    // The strings window's unit follows the main window's; its snapshot is the whole series or the A-B range.
    void UpdateStringsWindowUnit();
    void CreateStringsButton();
    SeriesSnapshot CurrentSeriesSnapshot() const;

    void CreateControls();
    void FadeTimerTick();
    bool AppMessage(QObject* watched, QEvent* event);
    bool HandleCaptionEnter(QObject* watched);
    void LogOnUiThread(QString text);
    void ReadStartupSettings();
    void ReadLabelMasks();
    void ApplyBlepSetting();
    // Parts of ReplaceShots: the list's lines from values, and the newest shot with the statistics.
    void ShowShotLines(const QList<double>& display);
    void ShowNewestAndStats();
    void ShowGrid(const GridTexts& texts);
    // Shows the session's shown values in the list, the chart and the read-out after they were replaced.
    void ShowReplacedShots();

    FormOptions options;
    std::shared_ptr<Prompts> promptsImpl;

    // State that only one of the window's files touches.
    // Start-up fade (app/FormMain.cpp).
    int fadeSteps = 2;
    bool closeDone = false;
    QTimer fadeTimer; // 777

    // ---- Application frame state ----
    bool startupDone = false;
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> windowAlive{true};
    QString settingsPath;
    QTimer bleAutoConnectTimer; // 778
    QTimer reopenPortTimer;     // 779

    // ---- The shots and the list mirror ----
    ShotSession session;
    bool memoUpdating = false;

    // ---- Units and read-out ----
    ReadoutState readout;

    // ---- Intake ----
    ShotIntake intake; // declared before the links, which hand it lines until they end

    // ---- Links ----
    QString serialDeviceDir;
    // The port written back at close: the stored one, until the person chooses or opens another.
    QString storedComPort;
    SerialLink serialLink{intake.queue()};
    std::unique_ptr<BleLink> bleLink;

    // ---- Chart and range ----
    ShotChart chart{session};
    RangeController range;
    // Analysis tools: the request lock with the shot list held aside, the tool button under the pointer.
    ToolRunner tools;

    // ---- Window layout ----
    LayoutFigures figures;

    // ---- Shot files ----
    ShotFiles files;
};
