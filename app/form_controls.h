// The main window's controls under their design names, apart from its code as a Qt Designer form class is;
// TForm1 inherits them, so the window's routines and the tests reach each control by its name.
#pragma once

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class ChartWidget;
class IndicatorShape;
class MemoBox;

struct FormControls {
    QWidget* client = nullptr;           // the central widget every control is placed on
    MemoBox* Memo1 = nullptr;            // the shot list: one velocity line per shot (or a tool result)
    MemoBox* Memo2 = nullptr;            // the Bluetooth LE log on the bottom panel
    QLabel* Label1 = nullptr;            // "Port COM:" caption of the port box
    QLabel* Label2 = nullptr;            // the newest velocity, large
    QLabel* Label3 = nullptr;            // statistics value: average velocity (VAVG)
    QLabel* Label4 = nullptr;            // statistics value: highest velocity (VMAX)
    QLabel* Label5 = nullptr;            // statistics value: lowest velocity (VMIN)
    QLabel* Label6 = nullptr;            // statistics value: spread, highest minus lowest (dV)
    QLabel* Label7 = nullptr;            // statistics value: standard deviation (SV)
    QLabel* Label8 = nullptr;            // statistics value: shot count (NR)
    QLabel* Label9 = nullptr;            // statistics caption "VAVG"
    QLabel* Label10 = nullptr;           // statistics caption "VMAX"
    QLabel* Label11 = nullptr;           // statistics caption "VMIN"
    QLabel* Label12 = nullptr;           // statistics caption "dV"
    QLabel* Label13 = nullptr;           // statistics caption "SV"
    QLabel* Label14 = nullptr;           // statistics caption "NR"
    QLabel* Label15 = nullptr;           // the newest shot's energy or power factor, large
    QLabel* Label16 = nullptr;           // velocity unit caption beside Label2
    QLabel* Label17 = nullptr;           // energy (or power-factor) unit caption beside Label15
    QLabel* Label18 = nullptr;           // weight unit caption beside the weight box
    QLabel* Label19 = nullptr;           // statistics value: average energy or power factor (EAVG / PAVG)
    QLabel* Label20 = nullptr;           // the status line: results, errors, hints
    QLabel* Label21 = nullptr;           // statistics caption "EAVG" or "PAVG"
    QLineEdit* Edit1 = nullptr;          // the projectile weight, typed in the weight unit
    QLineEdit* Edit2 = nullptr;          // the Bluetooth LE device to connect to (name or address)
    QComboBox* ComboBox1 = nullptr;      // the serial ports found
    QPushButton* Button1 = nullptr;      // OPEN / CLOSE the serial port
    QPushButton* Button2 = nullptr;      // LOAD a shot file
    QPushButton* ButtonClear = nullptr;  // CLEAR the shots
    QPushButton* ButtonSave = nullptr;   // SAVE the shots to a file
    QPushButton* ButtonBT = nullptr;     // BT: connect to or disconnect from the Bluetooth LE meter
    QPushButton* CONNECT = nullptr;      // connect to the device named in Edit2
    QPushButton* SCAN = nullptr;         // scan for Bluetooth LE devices
    QToolButton* SpeedButton1 = nullptr; // X0: the view to the first shots
    QToolButton* SpeedButton2 = nullptr; // XN: the view to the newest shots
    QToolButton* SpeedButton3 = nullptr; // R: REFRESH the shots from the list
    QToolButton* SpeedButton4 = nullptr; // +: zoom in
    QToolButton* SpeedButton5 = nullptr; // SYM tool
    QToolButton* SpeedButton6 = nullptr; // CMP tool
    QToolButton* SpeedButton7 = nullptr; // dV tool
    QToolButton* SpeedButton8 = nullptr; // IM: save the statistics image
    QToolButton* SpeedButton9 = nullptr; // -: zoom out
    QCheckBox* CheckBox1 = nullptr;      // "Units": metric when ticked, imperial otherwise
    QCheckBox* CheckBox2 = nullptr;      // "Mix": the weight in the other system than the velocity
    QCheckBox* CheckBox3 = nullptr;      // "auto": connect to the last Bluetooth LE device at start
    QCheckBox* CheckBox4 = nullptr;      // "Ble": shows the Bluetooth LE panel
    QCheckBox* CheckBoxScroll = nullptr; // "Chart": the view follows the newest shots
    QCheckBox* CheckBoxAuto = nullptr;   // "Auto": the velocity axis fits the shots with a small margin
    QCheckBox* CheckBoxAuto50 = nullptr; // "Auto50": the velocity axis fits the shots with a wide margin
    QFrame* GridPanel1 = nullptr;        // the statistics panel (Label3..Label14, Label19, Label21)
    QFrame* Panel1 = nullptr;            // the Bluetooth LE panel at the bottom
    IndicatorShape* Shape1 = nullptr;    // the Bluetooth LE link's state light
    ChartWidget* Chart1 = nullptr;       // the shot chart

};
