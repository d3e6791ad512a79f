<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>MainWindow</name>
    <message>
        <source>TKV Vexor-17 Road App</source>
        <translation>ТКВ Вексор-17: дорожное приложение</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Polygon %1</source>
        <translation>Полигон %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Switch work profile</source>
        <translation>&amp;Сменить рабочий профиль</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>&amp;Protocol</source>
        <translation>&amp;Протокол</translation>
    </message>
    <message>
        <source>&amp;0. Serial, type T (SerT)</source>
        <translation>&amp;0. Последовательный, тип T (SerT)</translation>
    </message>
    <message>
        <source>&amp;1. Serial, type W (SerW)</source>
        <translation>&amp;1. Последовательный, тип W (SerW)</translation>
    </message>
    <message>
        <source>&amp;Force server to change protocol</source>
        <translation>&amp;Требовать от сервера смены протокола</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Visible &amp;controls</source>
        <translation>Видимые &amp;элементы</translation>
    </message>
    <message>
        <source>&amp;Traffic scheme / Speed generated with imitator</source>
        <translation>&amp;Схема движения / Скорость от имитатора</translation>
    </message>
    <message>
        <source>&amp;Objects table</source>
        <translation>&amp;Таблица объектов</translation>
    </message>
    <message>
        <source>&amp;General info</source>
        <translation>&amp;Общая информация</translation>
    </message>
    <message>
        <source>Send &amp;commands</source>
        <translation>Отправка &amp;команд</translation>
    </message>
    <message>
        <source>Configure &amp;limitations</source>
        <translation>Настройка &amp;ограничений</translation>
    </message>
    <message>
        <source>&amp;Fine tuning</source>
        <translation>&amp;Тонкая настройка</translation>
    </message>
    <message>
        <source>Set &amp;radar position</source>
        <translation>Установка &amp;положения радара</translation>
    </message>
    <message>
        <source>Save &amp;params and restart</source>
        <translation>Сохранение &amp;параметров и перезапуск</translation>
    </message>
    <message>
        <source>Objects &amp;history</source>
        <translation>&amp;История объектов</translation>
    </message>
    <message>
        <source>Polygon &amp;statistics</source>
        <translation>&amp;Статистика полигонов</translation>
    </message>
    <message>
        <source>Projecting to &amp;video</source>
        <translation>Проекция на &amp;видео</translation>
    </message>
    <message>
        <source>&amp;Traffic scheme</source>
        <translation>&amp;Схема движения</translation>
    </message>
    <message>
        <source>Draw road &amp;vertical</source>
        <translation>Дорога &amp;вертикально</translation>
    </message>
    <message>
        <source>&amp;Keep aspect ratio and object sizes</source>
        <translation>&amp;Сохранять пропорции и размеры объектов</translation>
    </message>
    <message>
        <source>Draw camera&apos;s sight &amp;line and area</source>
        <translation>Линия и область &amp;обзора камеры</translation>
    </message>
    <message>
        <source>Draw lane &amp;boundaries</source>
        <translation>&amp;Границы полос</translation>
    </message>
    <message>
        <source>Draw &amp;current tracks</source>
        <translation>&amp;Текущие треки</translation>
    </message>
    <message>
        <source>Draw &amp;average tracks</source>
        <translation>&amp;Средние треки</translation>
    </message>
    <message>
        <source>&amp;Normal mode</source>
        <translation>&amp;Обычный режим</translation>
    </message>
    <message>
        <source>&amp;Statistical (long exposure) mode</source>
        <translation>&amp;Статистический режим (длинная выдержка)</translation>
    </message>
    <message>
        <source>&amp;Mixed mode</source>
        <translation>С&amp;мешанный режим</translation>
    </message>
    <message>
        <source>Show selected &amp;polygon statistics</source>
        <translation>Статистика выбранного &amp;полигона</translation>
    </message>
    <message>
        <source>Increase &amp;raw objects size depending on its amplitude</source>
        <translation>Увеличивать &amp;сырые объекты по амплитуде</translation>
    </message>
    <message>
        <source>Customize &amp;traffic scheme</source>
        <translation>Настроить &amp;схему движения</translation>
    </message>
    <message>
        <source>Draw lane &amp;markings</source>
        <translation>&amp;Разметка полос</translation>
    </message>
    <message>
        <source>Draw &amp;distance lines</source>
        <translation>Линии &amp;расстояний</translation>
    </message>
    <message>
        <source>Draw &amp;object dimensions</source>
        <translation>&amp;Габариты объектов</translation>
    </message>
    <message>
        <source>Customize &amp;projecting to video</source>
        <translation>Настроить &amp;проекцию на видео</translation>
    </message>
    <message>
        <source>&amp;Paint objects in different colors</source>
        <translation>&amp;Раскрашивать объекты разными цветами</translation>
    </message>
    <message>
        <source>&amp;Data</source>
        <translation>&amp;Данные</translation>
    </message>
    <message>
        <source>&amp;Automatically get data when radar starts working</source>
        <translation>&amp;Автоматически читать данные при начале работы радара</translation>
    </message>
    <message>
        <source>&amp;Send free command</source>
        <translation>&amp;Отправить произвольную команду</translation>
    </message>
    <message>
        <source>&amp;Lane configuration</source>
        <translation>Конфигурация &amp;полос</translation>
    </message>
    <message>
        <source>Set lane &amp;configuration to the radar</source>
        <translation>Записать &amp;конфигурацию полос в радар</translation>
    </message>
    <message>
        <source>Get lane &amp;boundaries data from the radar</source>
        <translation>Прочитать &amp;границы полос из радара</translation>
    </message>
    <message>
        <source>&amp;Pick up parameters</source>
        <translation>&amp;Подбор параметров</translation>
    </message>
    <message>
        <source>Radar position (&amp;excluding height)</source>
        <translation>Положение радара (&amp;без высоты)</translation>
    </message>
    <message>
        <source>Radar position (&amp;including height)</source>
        <translation>Положение радара (с &amp;высотой)</translation>
    </message>
    <message>
        <source>Radar position (including height) and camera &amp;view angle</source>
        <translation>Положение радара (с высотой) и &amp;угол обзора камеры</translation>
    </message>
    <message>
        <source>&amp;Reset average tracks</source>
        <translation>&amp;Сбросить средние треки</translation>
    </message>
    <message>
        <source>&amp;Server</source>
        <translation>&amp;Сервер</translation>
    </message>
    <message>
        <source>&amp;Choose radar server</source>
        <translation>&amp;Выбрать сервер радара</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>&amp;About this program</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source> Traffic scheme   </source>
        <translation> Схема движения   </translation>
    </message>
    <message>
        <source> Objects table   </source>
        <translation> Таблица объектов   </translation>
    </message>
    <message>
        <source>General info   </source>
        <translation>Общая информация   </translation>
    </message>
    <message>
        <source>Send commands   </source>
        <translation>Отправка команд   </translation>
    </message>
    <message>
        <source>Configure limitations   </source>
        <translation>Настройка ограничений   </translation>
    </message>
    <message>
        <source>Polygon 0</source>
        <translation>Полигон 0</translation>
    </message>
    <message>
        <source>Polygon 1</source>
        <translation>Полигон 1</translation>
    </message>
    <message>
        <source>Fine tuning   </source>
        <translation>Тонкая настройка   </translation>
    </message>
    <message>
        <source>Set radar position   </source>
        <translation>Положение радара   </translation>
    </message>
    <message>
        <source>Save params and restart   </source>
        <translation>Сохранение и перезапуск   </translation>
    </message>
    <message>
        <source>Objects history</source>
        <translation>История объектов</translation>
    </message>
    <message>
        <source>Polygon statistics</source>
        <translation>Статистика полигонов</translation>
    </message>
    <message>
        <source>Projecting to video</source>
        <translation>Проекция на видео</translation>
    </message>
    <message>
        <source>Increase raw objects size depending on its amplitude</source>
        <translation>Увеличение сырых объектов по амплитуде</translation>
    </message>
    <message>
        <source>Growth rate [%1; %2]</source>
        <translation>Коэффициент роста [%1; %2]</translation>
    </message>
    <message>
        <source>Traffic scheme customization</source>
        <translation>Настройка схемы движения</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Getting lane boundaries data from the radar takes a while. Continue?</source>
        <translation>Чтение границ полос из радара занимает время. Продолжить?</translation>
    </message>
    <message>
        <source>Radar server</source>
        <translation>Сервер радара</translation>
    </message>
    <message>
        <source>Enter new server URL</source>
        <translation>Введите адрес сервера</translation>
    </message>
    <message>
        <source>About this program</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Hardware info</source>
        <translation>Сведения об аппаратуре</translation>
    </message>
    <message>
        <source>Firmware info</source>
        <translation>Сведения о прошивке</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Radar isn&apos;t ready yet.</source>
        <translation>Радар ещё не готов.</translation>
    </message>
    <message>
        <source>, type 1</source>
        <translation>, тип 1</translation>
    </message>
    <message>
        <source>, type 2</source>
        <translation>, тип 2</translation>
    </message>
    <message>
        <source> Speed generated with imitator</source>
        <translation> Скорость от имитатора</translation>
    </message>
    <message>
        <source>Switch raw data &amp;recording %1</source>
        <translation>&amp;Запись сырых данных: %1</translation>
    </message>
    <message>
        <source>off</source>
        <translation>выключить</translation>
    </message>
    <message>
        <source>on</source>
        <translation>включить</translation>
    </message>
    <message>
        <source>The work profiles could not be saved to the file &quot;%1&quot;.</source>
        <translation>Не удалось сохранить рабочие профили в файл &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>No radar server address is set.</source>
        <translation>Адрес сервера радара не задан.</translation>
    </message>
    <message>
        <source>The radar server address &quot;%1&quot; cannot be used: only ws:// and wss:// addresses are supported.</source>
        <translation>Адрес сервера радара &quot;%1&quot; не может быть использован: поддерживаются только адреса ws:// и wss://.</translation>
    </message>
    <message>
        <source>Cannot connect to the radar server &quot;%1&quot; (error %2).</source>
        <translation>Не удалось подключиться к серверу радара &quot;%1&quot; (ошибка %2).</translation>
    </message>
    <message>
        <source>There is no radar client for the radar protocol %1.</source>
        <translation>Для протокола радара %1 нет клиента радара.</translation>
    </message>
    <message>
        <source>Sending free command</source>
        <translation>Отправка произвольной команды</translation>
    </message>
    <message>
        <source>Setting lane configuration data</source>
        <translation>Запись конфигурации полос</translation>
    </message>
    <message>
        <source>Getting lane boundaries data</source>
        <translation>Чтение границ полос</translation>
    </message>
    <message>
        <source>Projecting to video customization</source>
        <translation>Настройка проецирования на видео</translation>
    </message>
    <message>
        <source>Switch work profile</source>
        <translation>Сменить рабочий профиль</translation>
    </message>
</context>
</TS>
