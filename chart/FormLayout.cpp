// Proportional layout of the window's controls and fonts.
#include "app/IndicatorShape.h"
#include "app/MemoBox.h"
#include "app/PreferencesWindow.h"
#include "app/TForm1.h"
#include "chart/ChartWidget.h"
#include "files/shot_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int MinimumFontSize = 6;
constexpr double BigFontCap = 2.0;
constexpr int GapWithoutChart = 10;

int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// Plain frames and widgets hold controls of the design; every other widget is one control, whatever Qt puts
// inside it (scroll bars, viewports, a combo box's parts).
bool IsContainer(const QWidget* widget) {
    const QMetaObject* type = widget->metaObject();
    return type == &QFrame::staticMetaObject || type == &QWidget::staticMetaObject;
}

bool PlacedByLayout(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(widget)) >= 0;
}

// The chart and the indicator draw without a font of the design.
int DesignFontSize(QWidget* widget) {
    if (qobject_cast<ChartWidget*>(widget) || qobject_cast<IndicatorShape*>(widget))
        return 0;
    return std::max(0, widget->font().pointSize());
}

void SetPointSize(QWidget* widget, int size) {
    if (!widget || size <= 0 || widget->font().pointSize() == size)
        return;
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
}

// The chart draws its texts itself; they follow the same rounding and floor as a control's font would.
double ChartTextScale(const QWidget& chart, double fontFactor) {
    const int size = chart.font().pointSize();
    if (size <= 0)
        return fontFactor;
    return double(std::max(MinimumFontSize, Rounded(fontFactor * size))) / size;
}

bool Maximized(const QWidget* window) {
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

// Gives the client its size at once; a hidden window lays its central widget out only when shown.
void SettleClientSize(QMainWindow& window) {
    if (window.isVisible() || !window.layout())
        return;
    window.layout()->invalidate();
    window.layout()->activate();
}

void SetClientHeight(QMainWindow& window, QWidget& client, int height) {
    window.resize(window.width(), window.height() + height - client.height());
    SettleClientSize(window);
}

const QString kStatsWindowKeys = QStringLiteral("\nDouble-click or Ctrl+I: the statistics window");

// What each control does and its key: the one table of the window's tooltips.
std::vector<std::pair<const QWidget*, QString>> ControlTips(const TForm1& f) {
    const QString vavg = QStringLiteral("VAVG: average velocity of the shots");
    const QString vmax = QStringLiteral("VMAX: highest velocity");
    const QString vmin = QStringLiteral("VMIN: lowest velocity");
    const QString dv = QStringLiteral("dV: extreme spread, highest minus lowest velocity");
    const QString sv = QStringLiteral("SV: standard deviation of the shots");
    const QString nr = QStringLiteral("NR: number of shots");
    const QString eavg = QStringLiteral("EAVG: average energy (PAVG: average power factor)");
    const QString format = u'\n' + FileFormatHint(f.shotFiles().txtMode()); // the format SAVE and LOAD use now
    return {
        {f.Label1, QStringLiteral("The serial port of the meter")},
        {f.ComboBox1, QStringLiteral("Serial ports found; opening the list looks for them again")},
        {f.Button1, QStringLiteral("OPEN: opens the chosen port at 19200 baud (CLOSE closes it)")},
        {f.ButtonClear, QStringLiteral("CLEAR: removes every shot from the window (files stay)")},
        {f.ButtonSave, QStringLiteral("SAVE: writes the shots, or the A-B range, to a file; Ctrl+T: TXT or CSV") + format},
        {f.Button2, QStringLiteral("LOAD: adds the shots of a file, VELORA's or another chronograph's; Ctrl+T: TXT "
                                   "or CSV") + format},
        {f.SpeedButton3, QStringLiteral("R - REFRESH (Ctrl+R): shots, chart and statistics anew from the list, "
                                        "after you edited it or after a tool")},
        {f.SpeedButton5, QStringLiteral("SYM: first minus last shot, second minus second-last...; R brings the "
                                        "shots back")},
        {f.SpeedButton6, QStringLiteral("CMP: these shots minus those of a file, shot by shot; R brings the "
                                        "shots back")},
        {f.SpeedButton7, QStringLiteral("dV: differences of consecutive shots; R brings the shots back")},
        {f.SpeedButton8, QStringLiteral("IM: saves the statistics with a picture of the chart as a JPEG image")},
        {f.ButtonBT, QStringLiteral("BT: connects to the Bluetooth LE meter named on the bottom panel, or "
                                    "disconnects")},
        {f.CheckBox4, QStringLiteral("Ble: shows the Bluetooth LE panel at the bottom")},
        {f.findChild<QToolButton*>(QString::fromLatin1(kPreferencesButtonName)),
         QStringLiteral("Preferences (Ctrl+,): the look, chart, meter, files, autosave, filter and Bluetooth LE "
                        "settings")},
        {f.Memo1, QStringLiteral("The shots, one velocity a line; after editing, R (Ctrl+R) takes the edit over")},
        {f.Label2, QStringLiteral("The newest shot's velocity")},
        {f.Label16, QStringLiteral("Velocity unit; point at it for the newest velocity in the other unit")},
        {f.Label15, QStringLiteral("The newest shot's energy; Ctrl+P: IPSC power factor, Ctrl+O: plain power "
                                   "factor, the same key again: energy")},
        {f.Label17, QStringLiteral("Energy unit; point at it for the energy in the other unit")},
        {f.GridPanel1, QStringLiteral("Statistics of the shots, or of the A-B range while it is on") +
                           kStatsWindowKeys},
        {f.Label9, vavg + kStatsWindowKeys},
        {f.Label3, vavg + kStatsWindowKeys},
        {f.Label10, vmax + kStatsWindowKeys},
        {f.Label4, vmax + kStatsWindowKeys},
        {f.Label11, vmin + kStatsWindowKeys},
        {f.Label5, vmin + kStatsWindowKeys},
        {f.Label12, dv + kStatsWindowKeys},
        {f.Label6, dv + kStatsWindowKeys},
        {f.Label13, sv + kStatsWindowKeys},
        {f.Label7, sv + kStatsWindowKeys},
        {f.Label14, nr + kStatsWindowKeys},
        {f.Label8, nr + kStatsWindowKeys},
        {f.Label21, eavg + kStatsWindowKeys},
        {f.Label19, eavg + kStatsWindowKeys},
        {f.Edit1, QStringLiteral("Projectile weight in the unit beside it, for the energy and power factor")},
        {f.Label18, QStringLiteral("Weight unit; point at it for the weight in the other units")},
        {f.CheckBox1, QStringLiteral("Units: metric (m/s, J) when ticked, imperial (ft/s, ft-lb) when not")},
        {f.CheckBox2, QStringLiteral("Mix: the weight in the other system than the velocity (gr with m/s, g with "
                                     "ft/s)")},
        {f.Label20, QStringLiteral("Status line: the result of the last command; over the chart, the shot under "
                                   "the pointer")},
        {f.CheckBoxScroll, QStringLiteral("Chart: the view follows the newest shots")},
        {f.CheckBoxAuto, QStringLiteral("Auto: the velocity axis fits the shots in view, with a small margin")},
        {f.CheckBoxAuto50, QStringLiteral("Auto50: the velocity axis fits the shots in view, with a wide margin")},
        {f.SpeedButton1, QStringLiteral("X0: the view to the first shots")},
        {f.SpeedButton2, QStringLiteral("XN: the view to the newest shots")},
        {f.SpeedButton4, QStringLiteral("+: zoom in on the shots")},
        {f.SpeedButton9, QStringLiteral("-: zoom out")},
        {f.Chart1, QStringLiteral("Click a point: its line in the list. Right-drag: move the A-B markers or draw a "
                                  "zoom band. Wheel: zoom\nAlt+B: A-B range on, results, off. Alt+A / Alt+N: keep "
                                  "the shots inside / outside A-B (with Ctrl: zeros in their place). Ctrl+F: FILTER")},
        {f.Edit2, QStringLiteral("The Bluetooth LE device to connect to: its name or address")},
        {f.CONNECT, QStringLiteral("CONNECT: connects to the device named on the left")},
        {f.SCAN, QStringLiteral("SCAN: looks for Bluetooth LE devices for 5 seconds")},
        {f.Memo2, QStringLiteral("The Bluetooth LE link's state and the devices a scan found")},
        {f.Shape1, QStringLiteral("The Bluetooth LE link's state light")},
        {f.CheckBox3, QStringLiteral("auto: connects to the last device 1.5 s after each start")},
    };
}

} // namespace

// What each control does and its key, from one table.
void TForm1::ShowControlTips() {
    for (const auto& [control, tip] : ControlTips(*this)) {
        if (control)
            const_cast<QWidget*>(control)->setToolTip(tip);
    }
}

QString TForm1::ControlTip(const QWidget* control) const {
    for (const auto& [tipped, tip] : ControlTips(*this)) {
        if (tipped == control)
            return tip;
    }
    return {};
}

void TForm1::InitLayout() {
    SettleClientSize(*this);
    if (figures.baseClientWidth <= 0 || figures.baseClientHeight <= 0) {
        figures.baseClientWidth = client->width();
        figures.baseClientHeight = client->height();
    }
    const int gap = Chart1 ? std::max(0, figures.baseClientWidth - (Chart1->x() + Chart1->width())) : GapWithoutChart;
    const int chartBottom = Chart1 ? std::max(0, Chart1->y() + Chart1->height()) : 0;
    const int contentBottom = std::max(chartBottom, Memo1->y() + Memo1->height());

    const int panelBottom = Panel1->y() + Panel1->height();
    if (panelBottom > client->height()) {
        figures.busy = true;
        figures.baseClientHeight = panelBottom;
        SetClientHeight(*this, *client, panelBottom);
        figures.busy = false;
    }

    figures.records.clear();
    RecordLayout(client);
    figures.heightWithPanel = figures.baseClientHeight;
    figures.heightWithoutPanel = contentBottom + gap;
    figures.baseVelocityFont = Label2->font();
    figures.baseEnergyFont = Label15->font();
    if (Panel1->isHidden())
        SetLayoutBaseHeight(false);
}

void TForm1::RecordLayout(QWidget* parent) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow())
            continue;
        if (IsContainer(child))
            RecordLayout(child);
        LayoutRecord record{child,
                            child->x(),
                            child->y(),
                            child->width(),
                            child->height(),
                            DesignFontSize(child),
                            !PlacedByLayout(child)};
        // A control that its parent's layout places only follows the window with its font.
        if (record.placed || record.fontSize > 0)
            figures.records.push_back(record);
    }
}

void TForm1::ScaleControls(double fontFactor, double heightFactor, double widthFactor) {
    for (const LayoutRecord& record : figures.records) {
        QWidget* control = record.control;
        if (!control)
            continue;
        if (record.placed) {
            if (PlacedByLayout(control))
                continue;
            control->setGeometry(Rounded(record.left * widthFactor), Rounded(record.top * heightFactor),
                                 Rounded(record.width * widthFactor), Rounded(record.height * heightFactor));
        }
        if (record.fontSize > 0)
            SetPointSize(control, std::max(MinimumFontSize, Rounded(fontFactor * record.fontSize)));
    }
}

void TForm1::FormResize() {
    if (figures.busy || figures.baseClientWidth <= 0 || figures.baseClientHeight <= 0)
        return;
    figures.busy = true;
    setUpdatesEnabled(false);
    // The window draws again and takes size changes again even when a step below throws.
    struct Finish {
        TForm1* form;
        ~Finish() {
            form->setUpdatesEnabled(true);
            form->update();
            form->figures.busy = false;
        }
    } finish{this};

    const double sx = double(client->width()) / figures.baseClientWidth;
    const double sy = double(client->height()) / figures.baseClientHeight;
    ScaleControls(std::min(sx, sy), sy, sx);
    if (Chart1)
        Chart1->setTextScale(ChartTextScale(*Chart1, std::min(sx, sy)));

    const double big = std::min(std::max(sx, sy), BigFontCap);
    SetPointSize(Label2, static_cast<int>(big * figures.baseVelocityFont.pointSize()));
    SetPointSize(Label15, static_cast<int>(big * figures.baseEnergyFont.pointSize()));
    FitLabelFont(Label2);
    FitLabelFont(Label15);

    chart.view().RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::SetLayoutBaseHeight(bool withBlePanel) {
    if (figures.baseClientWidth <= 0 || figures.baseClientHeight <= 0 || figures.heightWithPanel <= 0 || figures.heightWithoutPanel <= 0)
        return;
    const int target = withBlePanel ? figures.heightWithPanel : figures.heightWithoutPanel;
    if (figures.baseClientHeight == target)
        return;
    if (Maximized(this)) {
        // A maximized window keeps its size; the design stretches over it.
        figures.baseClientHeight = target;
    } else {
        figures.busy = true;
        const int height = Rounded(double(client->height()) / figures.baseClientHeight * target);
        figures.baseClientHeight = target;
        SetClientHeight(*this, *client, height);
        figures.busy = false;
    }
    FormResize();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || shuttingDown)
        return;
    const Qt::WindowStates was = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = windowState();
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    const bool maximized = (now & large) && !(was & large);
    const bool restored = !(now & (large | Qt::WindowMinimized)) && (was & (large | Qt::WindowMinimized));
    if (!maximized && !restored)
        return;
    // A pass cut short by the state change must not hold off this one.
    figures.busy = false;
    FormResize();
}
