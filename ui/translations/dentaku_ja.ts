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
