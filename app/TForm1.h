// The one window of VELORA: it owns every control and all state; its methods live beside their subsystems.
#pragma once

#include "app/Prompts.h"
#include "app/ini_file.h"
#include "chart/range_logic.h"
#include "core/shot_stats.h"
#include "core/units.h"
#include "files/autosave.h"
#include "files/shot_filter.h"
#include "links/BleBackend.h"
#include "links/meter_protocol.h"
#include "links/pending_queue.h"
#include "links/serial_port.h"

#include <QEvent>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class QFrame;
class QGridLayout;
class MemoBox;
class IndicatorShape;
class QColor;
class ChartWidget;
class ChartSeries;
class QPainter;
class QImage;
struct ChartMouseEvent;
enum class ChartAxisId;

// Event types of the window's own messages.
constexpr QEvent::Type WM_SHOTS_READY = QEvent::Type(0x8065);
constexpr QEvent::Type WM_RUN_TOOL = QEvent::Type(0x8066);

// WM_RUN_TOOL carries the tool's number.
class RunToolEvent : public QEvent {
public:
    explicit RunToolEvent(int toolId) : QEvent(WM_RUN_TOOL), toolId(toolId) {}
    int toolId;
};

// What a test or the program chooses when the window is built.
struct FormOptions {
    QString executableDir;                 // empty: the application's folder
    QString executableBaseName = "velora"; // settings file base name
    QString settingsPath;                  // empty: beside the executable
    QString filesDir;                      // where "./" folders point; empty: the settings file's folder
    std::shared_ptr<Prompts> prompts;      // empty: real message boxes and dialogs
    QString serialDeviceDir = "/dev";      // where the serial devices live
    BleBackendFactory bleBackendFactory;   // empty: QtBluetooth
    BleTimings bleTimings;
};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(FormOptions options = {});
    ~TForm1() override;

    // ---- Application frame (start-up, messages, log, close) ----
    void FormCreate();
    void FormClose();
    void Log(const QString& text); // any thread
    QString SettingsPath() const { return settingsPath; }
    IniFile Settings() const { return IniFile(settingsPath); }
    Prompts& prompts() { return *promptsImpl; }
    // Runs `action` on the window's thread after the current event, unless closing has begun by then.
    void Queue(std::function<void()> action);

    // ---- Shot series and statistics ----
    void AccumulateShot(double v) { ::AccumulateShot(shotStats, v); }
    void ResetShotStats();
    void AppendShotValue(double displayValue);
    void DropOldestShots(qsizetype n);
    int CountNumericLines() const;
    void SyncSeriesFromMemo(bool metric);
    void RebuildFromSeries();
    // The next chart point (x = nextPointX), coloured against the previous one.
    void AddNextChartPoint(double v);
    // Plots one display-unit value as the next chart point and adds it to the running statistics.
    void PlotAndAccumulate(double v);
    void ShowStatsReadout();
    void ButtonClearClick();
    void UpdateRangeReadout();
    void ShowStatLabels(const ShotStats& stats);
    void ShowZeroStatLabels();
    void Memo1Change();

    // ---- Units and number formats bound to the controls ----
    UnitState Units() const;
    UnitState UnitsFor(bool metric, bool mix) const;
    double ToDisplayVelocity(double mps) const { return ::ToDisplayVelocity(mps, Units()); }
    double FromDisplayVelocity(double x) const { return ::FromDisplayVelocity(x, Units()); }
    double DisplayFactor() const { return VelocityFactor(Units().metric, largeUnits); }
    double EnergyUnitStep(double joules) const;
    // Joules from the typed weight and a mean of squared display velocities.
    double ScreenEnergyJoules(double meanSquare) const;

    // ---- Read-out panel ----
    void UpdateUnitCaptions();
    void UpdateEnergyReadout();
    void UpdateAverageEnergyReadout();
    void RefreshEnergyReadouts();
    QString EnergyZeroText() const;
    void FitLabelFont(QLabel* label, const QString& text);
    void FitLabelFont(QLabel* label);
    bool ParseWeight(bool metric, bool mix, bool save);
    void ShowWeightInEdit(bool save);
    void SaveWeight();
    void LoadWeight();
    void Edit1Change();
    void CheckBox1Click();
    void TogglePowerFactorIpsc();
    void TogglePowerFactorPlain();
    void Label16MouseEnter();
    void Label17MouseEnter();
    void Label18MouseEnter();
    void RescaleSourceSnapshot(double ratio);
    void ShowZeroReadout();
    double LabelNumber(QLabel* label, bool& ok) const;

    // ---- Shot intake ----
    // Producer side, any thread: queues the line unless intake is paused; true when it was queued.
    bool EnqueueMeterLine(const QString& line);
    // Producer side, any thread: tells the window that lines wait (when the window still takes them).
    void PostShotsReady();
    // Bluetooth LE producer: queues and posts while holding the queue's lock.
    void EnqueueMeterLineAndPost(const QString& line);
    void DrainPendingShots();
    void AddShot(const QString& line);
    void SetIntakePaused(bool paused, bool purgePort);
    bool IntakePaused() const { return intakePaused.load(); }
    bool ShuttingDown() const { return shuttingDown.load(); }

    // ---- Serial link ----
    void ListComPorts();
    bool OpenSerialPort(bool interactive);
    void CloseSerialPort();
    void Button1Click();
    void StartReadThread();
    void StopReadThread();
    bool SelectPortByName(const QString& name);
    bool ReopenLastPort();
    void PurgeSerialInput();

    // ---- Bluetooth LE link ----
    void LoadLastDevice();
    void ShowBlePanel(bool visible, bool save);
    void CheckBox4Click();
    void ButtonBTClick();
    void BleAutoConnect();
    void BleDisconnect();
    void ResetIndicatorOnMouseMove();
    void SetupBluetooth();
    void DetachBluetoothEvents();
    void TearDownBluetooth();
    bool HasBleAdapter() const;
    void ParseDeviceTarget(const QString& text);
    bool DeviceMatches(const BleDevice& device) const;
    void SCANClick();
    void CONNECTClick();
    void BluetoothLE1DiscoverLEDevice(const BleDevice& device, int rssi);
    void BluetoothLE1EndDiscoverDevices();
    void BluetoothLE1ServicesDiscovered(const QList<BleService>& services);
    // Any thread: frames the notified text into meter lines.
    void BluetoothLE1CharacteristicRead(const BleCharacteristic& characteristic, int status,
                                        const QByteArray& value);
    void BluetoothLE1DisconnectDevice(const BleDevice& device);
    void DeviceDisconnect(); // any thread
    void FindNotifyCharacteristicAndSubscribe(const QList<BleService>& services);
    void KeepAliveTimer();
    void ConnTimeoutTimer();
    void SaveLastDevice();
    void SetBleStatus(const QString& text);
    void SetBleIndicator(const QColor& color);
    void ClearBleTextBuffer(); // any thread
    void SetNotifyCharacteristic(const std::optional<BleCharacteristic>& characteristic);
    void AttachBluetoothEvents();
    void TakeLinkDownQuietly();
    void StartBleConnection();
    void BleConnectedStep(quint64 attempt);
    void BleFailureStep(quint64 attempt);
    void BleSubscribeStep(quint64 attempt);
    void BleSubscribedStep(quint64 attempt, bool ok);

    std::unique_ptr<BleBackend> bluetoothLE1; // BluetoothLE1
    std::optional<BleDevice> bleDevice;
    std::optional<BleCharacteristic> notifyCharacteristic; // written under bleReadMutex
    std::optional<BleCharacteristic> writeCharacteristic;
    QString targetName;
    QString targetAddress;
    bool connectAfterScan = false;
    bool bleConnecting = false;
    bool bleSubscribing = false;
    bool bleConnected = false;
    ScanIndex scanIndex;
    QTimer connTimeoutTimer;
    QTimer keepAliveTimer;
    // Bumped whenever the link is taken down, so answers for an abandoned attempt change nothing.
    quint64 bleAttempt = 0;
    // The notification thread frames into bleTextBuffer and reads notifyCharacteristic under this lock.
    std::mutex bleReadMutex;

    // ---- Shot files ----
    void LoadFileFormat();
    void ShowFileFormat();
    void ToggleFileFormat();
    void InitFileSettings();
    void ButtonSaveClick();
    void Button2Click();
    void AutosaveShot(const QString& text);
    void ResetAutosave(bool clearBase);
    void NormalizeFilterSettings();
    void LoadShotFilter();
    bool LiveFilterRejects(int shotNumber, double v);
    void FilterMemo();
    void ReplaceSeriesFromTexts(const QStringList& texts, bool rebuildMemo);
    void ShowLoadedRange(); // the chart view after LOAD
    QList<int> CollectRangePoints() const;
    // Throws std::runtime_error naming the file and the reason when it cannot be written.
    void WriteAutosaveFile(const QStringList& texts, const QString& path);
    FileLocations ShotFileLocations() const;
    ShotFileView CurrentShotFileView() const;

    // ---- Chart view, range, interaction, tools, image, layout ----
    void SetupChart();
    void LoadChartSettings();
    void AddChartPoint(double x, double y, bool hasPrevious, double previousY);
    void ClearChartPoints();
    int ChartPointCount() const;
    double ChartPointX(int index) const;
    double ChartPointY(int index) const;
    void TrimChartPoints();
    void ShowAllShots();
    void UpdateShotAxisRange(bool repaint);
    void UpdateBarWidth(bool repaint);
    void FitVelocityAxis(double margin);
    void ApplyVelocityAutoMode();
    void ResetChartAxes();
    void RestoreFrozenAxes();
    double ViewWidth() const;
    void SetVelocityAxisAutomatic();
    void SetShotAxisAutomatic(bool automatic);
    void ResetChartAxesToDefault();
    void RepaintChart();
    bool GetShotAxisRange(double& minimum, double& maximum) const;
    void SetShotAxisManualRange(double minimum, double maximum);
    void InvalidateChart();
    bool ChartAutoRepaint() const;
    void SetChartAutoRepaint(bool on);
    void SpeedButton1Click(); // X0
    void SpeedButton2Click(); // XN
    void SpeedButton4Click(); // +
    void SppeButton3Click();  // -
    void CheckBoxScrollClick();
    void CheckBoxAutoClick();
    void CheckBoxAuto50Click();
    void Chart1GetAxisLabel(ChartAxisId axis, double value, QString& text);
    // A-B range (chart/FormRange.cpp)
    bool RangeReset();
    void ResetRangeState(); // the values CLEAR, "AB RESET" and a confirmed cut return to
    // Drops drag, centring, result and saved-range flags (shared by the reset and a band zoom).
    void ClearRangeModes();
    void EnsureMarkers();
    RangeRecord DefaultMarkers() const;
    void FitMarkersToData();
    QString RangeModeText() const;
    QString MarkerText() const;
    bool InRange(int index, double x, double y, const std::vector<double>& source) const;
    bool ResultMode() const;
    void UpdateRangeRecord(); // after a marker change
    // A marker drag holds the axes still: scaling operations put the frozen ranges back instead.
    bool AxesFrozenByDrag() const { return axesFrozen && dragActive; }
    QPoint MarkerPixel(const QPointF& marker) const; // clamped into the plot
    void ShowRangeStatus(const QString& text);
    void CenterViewOnRange();
    void ApplyRangeView(bool applyWidth, bool keep, double width);
    void KeepViewWidth(bool keep, double width);
    void RefitVelocityForRange();
    void EmptyRangeView();
    void RestoreSavedView();
    void EnterResultView();
    void CycleRange();
    bool CutToRange(bool nand, bool cut);
    bool ConfirmRebuild();
    // Chart interaction (chart/FormInteraction.cpp)
    void FormKeyDown(QKeyEvent* event);
    void Chart1MouseDown(const ChartMouseEvent& event);
    void Chart1MouseMove(const ChartMouseEvent& event);
    void Chart1MouseUp(const ChartMouseEvent& event);
    int HitMarker(int x, int y) const;
    bool InsideRangeBox(int x, int y) const;
    void BeginMarkerDrag(int x, int y);
    void UpdateMarkerDrag(int x, int y);
    bool ApplyBandZoom();
    void SelectShotLine(int x, int y);
    void ShowHoverReadout(int x, int y);
    // Chart overlays (chart/FormOverlays.cpp)
    void Chart1BeforeDrawSeries(QPainter& painter);
    void Chart1AfterDraw(QPainter& painter);
    bool DrawFilterBands(QPainter& painter);
    void DrawRangeRegion(QPainter& painter);
    void DrawWatermark(QPainter& painter);
    void DrawMarkers(QPainter& painter);
    void DrawZoomBand(QPainter& painter);
    void RequestTool(int toolId);
    void RunToolMessage(int toolId);
    void RefreshShots();
    std::vector<double> SourceValues() const;
    void ConnectToolButtonHovers();
    // Analysis tools (chart/FormTools.cpp)
    void ShowProcessingStatus();
    void ClearProcessingStatus();
    void LockForTool();
    bool RestoreSourceList();
    void ShowToolResult(const QStringList& texts, bool allowNegative);
    bool PairDifferences(const QList<double>& values, int a, int b, int c, int d);
    bool SymTool();
    bool CmpTool();
    bool DvTool(bool absolute);
    void InitLayout();
    void SetLayoutBaseHeight(bool withBlePanel);
    void FormResize();
    void RecordLayout(QWidget* parent);
    void ScaleControls(double fontFactor, double heightFactor, double widthFactor);
    void SpeedButton8Click();
    // Statistics image (chart/FormStatsImage.cpp)
    void ExportStatsImage();
    QImage RenderStatsImage(); // the picture the file gets, also for a look without saving

    // ---- Controls (design names) ----
    QWidget* client = nullptr;
    MemoBox* Memo1 = nullptr;
    MemoBox* Memo2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* ButtonClear = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonBT = nullptr;
    QPushButton* CONNECT = nullptr;
    QPushButton* SCAN = nullptr;
    QToolButton* SpeedButton1 = nullptr; // X0
    QToolButton* SpeedButton2 = nullptr; // XN
    QToolButton* SpeedButton3 = nullptr; // R
    QToolButton* SpeedButton4 = nullptr; // +
    QToolButton* SpeedButton5 = nullptr; // SYM
    QToolButton* SpeedButton6 = nullptr; // CMP
    QToolButton* SpeedButton7 = nullptr; // dV
    QToolButton* SpeedButton8 = nullptr; // IM
    QToolButton* SpeedButton9 = nullptr; // -
    QCheckBox* CheckBox1 = nullptr;      // Units
    QCheckBox* CheckBox2 = nullptr;      // Mix
    QCheckBox* CheckBox3 = nullptr;      // Bluetooth LE auto-connect
    QCheckBox* CheckBox4 = nullptr;      // Ble panel
    QCheckBox* CheckBoxScroll = nullptr;
    QCheckBox* CheckBoxAuto = nullptr;
    QCheckBox* CheckBoxAuto50 = nullptr;
    QFrame* GridPanel1 = nullptr;
    QFrame* Panel1 = nullptr;
    IndicatorShape* Shape1 = nullptr;
    ChartWidget* Chart1 = nullptr;

    // ---- Application frame state ----
    int fadeSteps = 2;
    bool startupDone = false;
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> windowAlive{true};
    bool closeDone = false;
    QString settingsPath;
    QTimer fadeTimer;           // 777
    QTimer bleAutoConnectTimer; // 778
    QTimer reopenPortTimer;     // 779

    // ---- Shot series, statistics and the list mirror ----
    std::vector<double> ShotSeries; // m/s, oldest first
    ShotStats shotStats;
    int nextShotNumber = 1;
    int nextPointX = 1;
    bool memoUpdating = false;
    bool memoEdited = false;
    bool refreshPending = false;

    // ---- Units and read-out ----
    int useKmh = 0;
    bool largeUnits = false;
    double weightGrams = 1.0;
    bool weightEditUpdating = false;
    bool cnvMode = false;
    bool pfMode = false;
    bool pfPlain = false;
    bool appliedMetric = true;
    bool appliedMix = false;
    QFont baseVelocityFont;
    QFont baseEnergyFont;
    QString maskVi = "0#";
    QString maskVG = "0#";
    QString maskE = "00";
    int startClientWidth = 0;
    int startClientHeight = 0;

    // ---- Intake ----
    PendingShotQueue pendingShotQueue;
    std::atomic<bool> intakePaused{false};
    bool intakeActive = false;
    bool deferChartRepaint = false;
    MeterTiming meterTiming;
    QString bleTextBuffer;

    // ---- Serial link ----
    QString serialDeviceDir;
    SerialPort serialPort;    // the open device; opened and closed on the window's thread only
    std::thread readerThread; // not joinable while no reader runs
    std::unique_ptr<SerialReader> serialReader;
    std::atomic<bool> readerRunning{false};
    TForm1* readerWindow = nullptr; // the window the reader posts to, set while it runs

    // ---- Chart view and range (shared with the read-out and the tools) ----
    bool viewNavigated = false;
    int viewAnchor = 0;
    int zoomDepth = 0;
    int barPixelWidth = -1;
    int chartType = 0;
    int chartColor = 1;
    int chartLineWidth = 1;
    int chartMarkerSize = 5;
    int chartBarWidth = 35;
    ChartSeries* activeSeries = nullptr; // the series that holds the shot points
    bool rangeOn = false;
    // A-B range: markers in data coordinates and what the range remembers.
    bool markersValid = false;
    QPointF markerA;
    QPointF markerB;
    RangeRecord rangeRecord;
    RangeRecord savedMarkers;
    SavedView savedView;
    bool centerOnRange = false;
    bool velocityRefitPending = false;
    bool rangeResetPending = false;
    bool resultMarkers = false;
    bool resultView = false;
    bool savedRangeOn = false;
    bool savedCentering = false;
    // Chart mouse tools: marker drags with frozen axes and the zoom band.
    bool dragActive = false;
    int dragTarget = 0; // 1 A, 2 B, 3 both (the box)
    bool axesFrozen = false;
    QPoint dragStart;
    QPoint dragGrab;
    double frozenShotMin = 0;
    double frozenShotMax = 0;
    double frozenVelocityMin = 0;
    double frozenVelocityMax = 0;
    QPointF startMarkerA;
    QPointF startMarkerB;
    QRect frozenPlotRect;
    bool bandActive = false;
    bool bandMoved = false;
    QPoint bandStart;
    QPoint bandEnd;
    bool bandsDrawn = false; // the filter bands went under the series in this paint
    int resultKind = 0;
    bool listLocked = false;
    QStringList sourceSnapshot;
    // Analysis tools: the request lock, the tool asked for, the tool button under the pointer.
    bool toolBusy = false;
    int runningTool = 0;
    int hoveredTool = 0;
    bool negativeLabelsAllowed = false;

    // ---- Window layout ----
    // A control's design place and font size. `placed` is false for controls that a Qt layout places: only
    // their font follows the window.
    struct LayoutRecord {
        QPointer<QWidget> control;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        int fontSize = 0; // points; 0 for controls without a font of their own (the chart, the indicator)
        bool placed = true;
    };
    std::vector<LayoutRecord> layoutRecords;
    int baseClientWidth = 0;
    int baseClientHeight = 0;
    int heightWithPanel = 0;
    int heightWithoutPanel = 0;
    bool layoutBusy = false; // a layout pass or a size change of our own is under way

    // ---- Shot files ----
    bool txtMode = false;
    ::ShotFilter ShotFilter; // the rules the live add-shot sequence applies
    AutosaveQueue autosave;
    QStringList& autosavePending = autosave.pending;
    QStringList& autosaveBase = autosave.base;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override; // maximize and restore lay the window out once more
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void FadeTimerTick();
    bool AppMessage(QObject* watched, QEvent* event);
    bool HandleCaptionEnter(QObject* watched);
    void LogOnUiThread(QString text);
    void ReadStartupSettings();
    void ReadLabelMasks();
    void ApplyBlepSetting();

    FormOptions options;
    std::shared_ptr<Prompts> promptsImpl;
};
