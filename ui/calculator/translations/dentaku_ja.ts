<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>SpokenNames</name>
    <message>
        <source>Plus</source>
        <translation>たす</translation>
    </message>
    <message>
        <source>Adds the next number</source>
        <translation>次の数をたします</translation>
    </message>
    <message>
        <source>Minus</source>
        <translation>ひく</translation>
    </message>
    <message>
        <source>Subtracts the next number</source>
        <translation>次の数をひきます</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>かける</translation>
    </message>
    <message>
        <source>Multiplies by the next number</source>
        <translation>次の数をかけます</translation>
    </message>
    <message>
        <source>Divided by</source>
        <translation>わる</translation>
    </message>
    <message>
        <source>Divides by the next number</source>
        <translation>次の数でわります</translation>
    </message>
    <message>
        <source>Equals</source>
        <translation>イコール</translation>
    </message>
    <message>
        <source>Shows the result</source>
        <translation>計算の結果を表示します</translation>
    </message>
    <message>
        <source>All clear</source>
        <translation>オールクリア</translation>
    </message>
    <message>
        <source>Clears the display and the calculation</source>
        <translation>表示と計算をすべて消します</translation>
    </message>
    <message>
        <source>Decimal point</source>
        <translation>小数点</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>The number being entered, or the result</source>
        <translation>入力中の数、または計算の結果</translation>
    </message>
    <message>
        <source>Calculator</source>
        <translation>電卓</translation>
    </message>
    <message>
        <source>No good! Cannot divide by zero.</source>
        <translation>だめー</translation>
    </message>
    <message>
        <source>No result comes out? Cannot divide by zero.</source>
        <translation>出ないよ？</translation>
    </message>
    <message>
        <source>Impossible! Cannot divide by zero.</source>
        <translation>むりー</translation>
    </message>
    <message>
        <source>No way! Cannot divide by zero.</source>
        <translation>あかん</translation>
    </message>
    <message>
        <source>Cannot calculate that: division by zero.</source>
        <translation>計算できね</translation>
    </message>
    <message>
        <source>Floating-point overflow.</source>
        <translation>浮動小数点数のオーバーフロー</translation>
    </message>
    <message>
        <source>Floating-point division by zero.</source>
        <translation>0 による浮動小数点数除算</translation>
    </message>
    <message>
        <source>Invalid floating-point operation.</source>
        <translation>不正な浮動小数点数演算命令</translation>
    </message>
    <message>
        <source>Cannot focus a disabled or invisible window.</source>
        <translation>無効/非表示ウィンドウにはフォーカスを設定できません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a floating-point number.</source>
        <translation>&apos;%1&apos; は浮動小数点数ではありません</translation>
    </message>
</context>
<context>
    <name>TEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>やり直す(&amp;R)</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>切り取り(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>貼り付け(&amp;P)</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
</context>
</TS>
